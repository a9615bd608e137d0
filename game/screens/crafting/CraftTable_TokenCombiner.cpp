/*
 * Runs a craft as one immediate change followed by a timed show. Combine and RepeatCombine check
 * everything that can refuse the craft, then update the records and the table and call startShow.
 * Update derives the show's stage from the time since _showStart, so skipped frames do not
 * lengthen it. _combining spans the whole show and blocks a second craft until Update or stopShow
 * clears it.
 */
#include "game/screens/crafting/CraftTable_TokenCombiner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/core/noise.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbils_Info.h"

namespace hw {

using Crafting::CraftCombin;
using Crafting::CraftTokenAmount;
using Crafting::LootInfo;

ReagentMap CraftTable_TokenCombiner::tokens_to_ids_and_quantities(std::span<const CraftTokenAmount> tokens) {
  ReagentMap out;
  // Stacks of one id are summed: quantities 2 and 3 of id 7 become one entry of 5.
  for (const auto& t : tokens) out[static_cast<int32_t>(t.item_id)] += t.quantity;
  return out;
}

std::vector<CraftTokenAmount> CraftTable_TokenCombiner::InstantiateRewards_fromCombin(const CraftCombin* combin) {
  if (!combin || !combin->result()) return {};
  const auto& res = *combin->result();
  const uint32_t* id = LootInfo::_lootItemEnum_toID().find(res._lootItemEnum);
  if (!id) {
    engine::log::error("CraftTable_TokenCombiner: the recipe's result " +
                       std::to_string(static_cast<long long>(res._lootItemEnum)) + " has no storage id; nothing is made");
    return {};
  }
  return {CraftTokenAmount{*id, res._quantity}};
}

bool CraftTable_TokenCombiner::Combine(std::span<const CraftTokenAmount> reagents, const CraftCombin*& combin_,
                                       float unscaledNow, Callback onCombineSucessful) {
  if (_combining) return false;
  // Works on its own copy, because the table is told to replace its tokens further down and the
  // span may point into them.
  const std::vector<CraftTokenAmount> list(reagents.begin(), reagents.end());
  combin_ = Crafting::CCC::tryGetCombination(list);
  if (!combin_) {
    _combining = false;
    return false;
  }
  auto rewards = InstantiateRewards_fromCombin(combin_);
  // Checked before any record changes, so a recipe without a usable result costs no reagents.
  if (rewards.empty()) return false;
  // The first step runs now: records, then the table's new contents.
  const ReagentMap reagentMap = tokens_to_ids_and_quantities(list);
  const ReagentMap rewardMap = tokens_to_ids_and_quantities(rewards);
  UpdateSerializedData(&reagentMap, &rewardMap);
  _combining = true;
  if (_table) _table->register_craftedTokens(rewards, true);
  startShow(std::move(rewards), true, unscaledNow, std::move(onCombineSucessful));
  return true;
}

bool CraftTable_TokenCombiner::RepeatCombine(const ReagentMap& reagents_id_and_num, const CraftCombin* combin,
                                             std::optional<ReagentMap>& missingReagents_, float unscaledNow,
                                             Callback onCombineSucessful) {
  missingReagents_.reset();
  if (_combining) return false;
  if (!combin) {
    _combining = false;
    return false;
  }
  CraftItems_ofPlayer* stock = items();
  // Collects every shortage before taking anything. With 1 in stock and 3 needed, the entry for
  // that id is 2.
  for (const auto& [id, n] : reagents_id_and_num) {
    const int32_t have = stock ? stock->getQuickCount(id) : 0;
    if (have < n) {
      if (!missingReagents_) missingReagents_.emplace();
      (*missingReagents_)[id] = n - have;
    }
  }
  if (missingReagents_) return false;
  auto rewards = InstantiateRewards_fromCombin(combin);
  if (rewards.empty()) return false;
  const ReagentMap rewardMap = tokens_to_ids_and_quantities(rewards);
  if (stock) {
    for (const auto& [id, n] : reagents_id_and_num) {
      // The returned share came from the tokens on the table, so the table must drop the same
      // number to stay in step with the record.
      const int32_t fromTable = stock->SubtractItem_fromSlotsAndTable(id, n);
      if (fromTable > 0 && _table) _table->ReduceCount_ofItem(id, fromTable);
    }
  }
  // No reagents are passed, because the loop above has already subtracted them; passing them would
  // charge the player twice.
  UpdateSerializedData(nullptr, &rewardMap);
  _combining = true;
  if (_table) _table->register_craftedTokens(rewards, false);
  startShow(std::move(rewards), false, unscaledNow, std::move(onCombineSucessful));
  return true;
}

// Reagents are entered before rewards, so an id found in both ends with the net change. An ability
// token that has no catalogue entry still counts as an item.
void CraftTable_TokenCombiner::UpdateSerializedData(const ReagentMap* reagents, const ReagentMap* rewards) {
  CraftItems_ofPlayer* items = this->items();
  if (!items) {
    engine::log::error("CraftTable_TokenCombiner: no craft-item record; the craft changes no record");
    return;
  }
  if (reagents)
    for (const auto& [id, n] : *reagents) {
      items->Update_onTable_quickCount(id, -n);
      items->Update_totalQuickCount(id, -n);
    }
  if (!rewards) return;
  for (const auto& [id, n] : *rewards) {
    items->Update_onTable_quickCount(id, n);
    items->Update_totalQuickCount(id, n);
    const auto* row = LootInfo::_id_to_lootItemInfo().find(static_cast<uint32_t>(id));
    if (!row || row->type() != Crafting::LootItemType::AbilityToken) continue;
    const std::string className = LootInfo::Ability_ClassName_fromAbilToken(row->lootItemEnum());
    const AbilityInfo* info = _records.abilCatalogue ? _records.abilCatalogue->getAbilInfo_from_className(className) : nullptr;
    if (!info) {
      engine::log::error("CraftTable_TokenCombiner: no ability \"" + className +
                         "\" in the catalogue; the token is kept, nothing unlocked");
      continue;
    }
    if (PlayerAbils_Info* a = abils()) a->Unlock_Abil_ifNeeded(info->inGameName);
    if (_records.ensureCardUnlocked) _records.ensureCardUnlocked(info->inGameName);
  }
}

// With the default build-up of 0.3 the sum is 0.4 + 0.2 + 0.3 + 0.04 + 0.25 + 0.04 = 1.23 seconds,
// or 0.83 without the first pause.
float CraftTable_TokenCombiner::showDuration(bool withShakeDelay) const {
  return (withShakeDelay ? kButtonShakeDelay : 0.0f) + kProduceClipWait + std::max(0.0f, _shakeNoise_buildupDuration) +
         kTokenStagger + kTokenLerpDuration + kTokenStagger;
}

void CraftTable_TokenCombiner::startShow(std::vector<CraftTokenAmount> rewards, bool withDelay, float now, Callback done) {
  _showRunning = true;
  _rewardsShown = false;
  _showStart = now;
  _showDelay = withDelay ? kButtonShakeDelay : 0.0f;
  _numMade = rewards.size();
  _flyElapsed = -1;
  _shakeOffset = {0, 0};
  _onDone = std::move(done);
}

// An index past the end of a list uses its last point, and an empty list gives the departure
// point. A single token takes the middle of the three points.
glm::vec2 CraftTable_TokenCombiner::getTokenDestination(size_t tokenIx, size_t numTotalTokens) const {
  auto pick = [&](const engine::ObjectMemoryList<glm::vec2>& pts, size_t ix) {
    if (pts.empty()) return _departureCoord;
    return pts[std::min(ix, pts.size() - 1)];
  };
  if (numTotalTokens == 3) return pick(destinationCoords_tripple, tokenIx);
  if (numTotalTokens == 2) return pick(destinationCoords_double, tokenIx);
  if (numTotalTokens == 1) return pick(destinationCoords_tripple, 1);
  return pick(destinationCoords_quadro, tokenIx);
}

glm::vec2 CraftTable_TokenCombiner::madeTokenPosition(size_t ix) const {
  const glm::vec2 dest = getTokenDestination(ix, _numMade);
  if (!_showRunning) return dest;
  if (_flyElapsed < 0) return _departureCoord;
  const float t = std::clamp(_flyElapsed / kTokenLerpDuration, 0.0f, 1.0f);
  // The sine eases the flight out: halfway through its time the token has covered about 71 percent
  // of the way.
  const float e = std::sin(t * std::numbers::pi_v<float> / 2.0f);
  return _departureCoord * (1.0f - e) + dest * e;
}

void CraftTable_TokenCombiner::stopShow() {
  _showRunning = false;
  _rewardsShown = false;
  _combining = false;
  _flyElapsed = -1;
  _shakeOffset = {0, 0};
  _onDone = nullptr;
}

void CraftTable_TokenCombiner::Update(float now) {
  if (!_showRunning) return;
  const float el = now - _showStart;
  const float shakeStart = _showDelay + kProduceClipWait;
  const float dur = std::max(0.0f, _shakeNoise_buildupDuration);
  const float flyStart = shakeStart + dur;
  _shakeOffset = {0, 0};
  if (el >= shakeStart && el < flyStart && dur > 0) {
    const float t = std::clamp((el - shakeStart) / dur, 0.0f, 1.0f);
    const float s = std::lerp(_shakeBeforeReward_startStr, _shakeBeforeReward_endStr, t);
    const float u = now * _shakeNoiseFreq;
    const float a = engine::perlinNoise(u, u);
    const float b = engine::perlinNoise(u + 1001.0f, -(u + 1001.0f));
    // Maps noise from 0..1 to -1..1 and scales it by the holder's width: a noise value of 1 at
    // strength 0.1 and width 240 shifts the button by 24 pixels.
    _shakeOffset = {(2 * a - 1) * s * _buttonHolderWidth, (2 * b - 1) * s * _buttonHolderWidth};
  }
  if (el >= flyStart) {
    _rewardsShown = true;
    _flyElapsed = el - flyStart;
  }
  if (el >= showDuration(_showDelay > 0) - 1e-4f) {  // float sums of the step lengths
    _showRunning = false;
    _shakeOffset = {0, 0};
    _combining = false;
    // The callback is moved out and the state cleared before the call, so a callback that starts
    // another craft does not have its new show overwritten.
    auto done = std::move(_onDone);
    _onDone = nullptr;
    if (done) done();
  }
}

}  // namespace hw
