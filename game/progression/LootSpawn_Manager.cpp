#include "game/monsters/LootSpawn_Manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/foundation/Extensions.h"

namespace hw {

int32_t gold_byCrowd(const CrowdSize_toGold& amounts, int32_t numOtherEngaged) {
  if (numOtherEngaged <= 2) return amounts.few;
  if (numOtherEngaged <= 6) return amounts.average;
  return amounts.many;
}

Visual_numCoins visual_numCoins_forGold(int32_t gold) {
  if (gold == 1) return Visual_numCoins::tiny;
  if (gold < 4) return Visual_numCoins::small;
  if (gold <= 5) return Visual_numCoins::medium;
  if (gold <= 9) return Visual_numCoins::large;
  return Visual_numCoins::huge;
}

int32_t numScreenCoins(int32_t gold, Visual_numCoins vis) {
  int32_t cap = gold;
  switch (vis) {
    case Visual_numCoins::tiny:
      cap = 3;
      break;
    case Visual_numCoins::small:
      cap = 8;
      break;
    case Visual_numCoins::medium:
      cap = 15;
      break;
    case Visual_numCoins::large:
      cap = 30;
      break;
    case Visual_numCoins::huge:
      cap = 60;
      break;
  }
  return std::min(cap, gold);
}

void LootSpawn_Manager::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

void LootSpawn_Manager::onDestroyed() {
  if (_instance.get() == this) _instance = {};
}

void LootSpawn_Manager::setRewards(const std::string& inGameName, lvl_to_slainReward rewards) {
  auto it = std::find(_charName_toReward_KEYS.begin(), _charName_toReward_KEYS.end(), inGameName);
  const auto ix = static_cast<size_t>(it - _charName_toReward_KEYS.begin());
  if (it != _charName_toReward_KEYS.end() && ix < _charName_toReward_VALS.size()) {
    _charName_toReward_VALS[ix] = std::move(rewards);
    return;
  }
  _charName_toReward_KEYS.resize(std::min(_charName_toReward_KEYS.size(), _charName_toReward_VALS.size()));
  _charName_toReward_KEYS.push_back(inGameName);
  _charName_toReward_VALS.push_back(std::move(rewards));
}

std::optional<SlainReward> LootSpawn_Manager::charName_toSlainReward(const std::string& killedCreature_inGameName,
                                                                     int32_t lvl_ONE_BASED) const {
  auto it = std::find(_charName_toReward_KEYS.begin(), _charName_toReward_KEYS.end(), killedCreature_inGameName);
  const auto ix = static_cast<size_t>(it - _charName_toReward_KEYS.begin());
  const lvl_to_slainReward* entry = ix < _charName_toReward_VALS.size() ? &_charName_toReward_VALS[ix] : nullptr;
  if (!entry || lvl_ONE_BASED < 1 || static_cast<size_t>(lvl_ONE_BASED) > entry->_charLvl_toCrowdness.size()) {
    engine::log::error("LootSpawn_Manager: no kill reward for \"" + killedCreature_inGameName + "\" at level " +
                       std::to_string(lvl_ONE_BASED) + "; the kill pays 0");
    return std::nullopt;
  }
  return entry->_charLvl_toCrowdness[static_cast<size_t>(lvl_ONE_BASED - 1)].Clone();
}

void LootSpawn_Manager::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_charName_toReward_KEYS", _charName_toReward_KEYS);
  engine::field(v, "_charName_toReward_VALS", _charName_toReward_VALS);
}

}  // namespace hw
