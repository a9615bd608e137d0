/*
 * Runs two separate countdowns for one brain: a list of remaining times per ability, lowered by
 * UpdatedByCore, and one global value driven by a sequence hosted on the brain. A use, an
 * interrupt and a swap all go through restartGlobalCooldown, which stops the running sequence
 * before it starts the next, so two never write the global fields together. Init_ifNeeded has to
 * come first, because without a brain the frame time is 0 and nothing can host the sequence.
 */
#include "game/combat/abilities/AbilsCooldownController.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/foundation/Core.h"

namespace hw {

AbilsCooldownController::AbilsCooldownController() {
  _invokedAbils_andRemainingCooldown.reserve(16);
  // The extra slot covers the moment in Notify_willInvokeAbility when an eleventh class is already
  // in front and the oldest is not yet dropped, so recording a use needs no larger storage.
  _history_of_UsedAbils.reserve(kHistoryCapacity + 1);
}

AbilsCooldownController::~AbilsCooldownController() {
  // The registered callback reaches this controller, so it must leave Core's group before the
  // memory goes. After an earlier Deinit_ifNeeded this call does nothing.
  Deinit_ifNeeded();
  _initialized = false;
}

void AbilsCooldownController::Init_ifNeeded(Character* ownerCharacter, AbilityBrain* abilsBrain) {
  // Deinit_ifNeeded leaves this flag set, so a controller that has left Core's group cannot join
  // again through this method.
  if (_initialized) return;
  _initialized = true;
  _character_Null_ifNotInit = ownerCharacter;
  _abilsBrain = abilsBrain;
  // The brain that holds this controller calls it through a bound member of its own.
  if (abilsBrain && &abilsBrain->_abilCooldowns == this)
    _updateCallback = Callback0::bound<&AbilityBrain::abilCooldowns_frameStep>(abilsBrain);
  else
    _updateCallback = Callback0::lambda(abilsBrain, [this] { UpdatedByCore(); });
  Core::registerForUpdate(_updateCallback);
}

void AbilsCooldownController::Deinit_ifNeeded() {
  if (_updateCallback.empty()) return;
  Core::unregisterForUpdate(_updateCallback);
  _updateCallback = {};
}

Character* AbilsCooldownController::character_Null_ifNotInit() const { return _character_Null_ifNotInit.get(); }

float AbilsCooldownController::usableHaste() const {
  const Character* owner = _character_Null_ifNotInit.get();
  return owner ? owner->character_stats().currStat_toUsableValue(StatName::haste) : 1.0f;
}

float AbilsCooldownController::frameTime() const {
  const AbilityBrain* brain = _abilsBrain.get();
  return brain ? brain->world().clock().deltaTime : 0.0f;
}

void AbilsCooldownController::Notify_willInvokeAbility(const AbilityInfo& abil_info) {
  _history_of_UsedAbils.insert(_history_of_UsedAbils.begin(), abil_info.abilType());
  if (_history_of_UsedAbils.size() > kHistoryCapacity) _history_of_UsedAbils.pop_back();

  // Entries are matched by the address of the catalogue entry. A repeated use overwrites the
  // remaining time, so an ability has one entry and its cooldowns do not add up.
  auto it = std::find_if(_invokedAbils_andRemainingCooldown.begin(), _invokedAbils_andRemainingCooldown.end(),
                         [&](const auto& e) { return e.first == &abil_info; });
  if (it != _invokedAbils_andRemainingCooldown.end())
    it->second = abil_info.cooldown;
  else
    _invokedAbils_andRemainingCooldown.emplace_back(&abil_info, abil_info.cooldown);

  restartGlobalCooldown(_globalCooldown_dur);
}

void AbilsCooldownController::Notify_abilInterrupted(const AbilityInfo* /*abil_info_interruped*/, float timePenalty) {
  // An equal penalty still restarts. With nothing remaining and a penalty of 0, the new sequence
  // ends in its first step and subscribers hear (0, 1).
  if (timePenalty < _globalCooldown) return;
  restartGlobalCooldown(timePenalty);
}

void AbilsCooldownController::OnPlayer_changed_Ability(const AbilityInfo* unequippedAbil) {
  if (unequippedAbil) {
    auto& v = _invokedAbils_andRemainingCooldown;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& e) { return e.first == unequippedAbil; }), v.end());
  }
  if (_globalCooldown > kSwapGlobalCooldown) return;
  restartGlobalCooldown(kSwapGlobalCooldown);
}

void AbilsCooldownController::ResetAll() {
  _invokedAbils_andRemainingCooldown.clear();
  _history_of_UsedAbils.clear();
  // The stop comes before the writes, since a running sequence would overwrite both fields at its
  // next step. Subscribers are told last, when the getters already give the reset values.
  stopGlobalCooldown();
  _globalCooldown = 0.0f;
  _globalCooldownPcnt01 = 1.0f;
  _onGlobalCdwn_progress(0.0f, 1.0f);
}

float AbilsCooldownController::getAbilCooldown(const AbilityInfo& info) const {
  for (const auto& [entry, remaining] : _invokedAbils_andRemainingCooldown)
    if (entry == &info) return remaining;
  return 0.0f;
}

void AbilsCooldownController::addToCooldown(const AbilityInfo& info, float positiveOrNegative_valToAdd) {
  auto& v = _invokedAbils_andRemainingCooldown;
  auto it = std::find_if(v.begin(), v.end(), [&](const auto& e) { return e.first == &info; });
  if (it == v.end()) return;
  it->second += positiveOrNegative_valToAdd;
  // With 3 s left, adding -5 gives -2 and the entry goes at once, without waiting for the next
  // frame's countdown.
  if (it->second <= 0.0f) v.erase(it);
}

std::vector<const AbilityInfo*> AbilsCooldownController::filterList_notOnCooldown(
    std::span<const AbilityInfo* const> infos) const {
  std::vector<const AbilityInfo*> out;
  out.reserve(infos.size());
  for (const AbilityInfo* info : infos)
    if (info && !isAbil_onCooldown(*info)) out.push_back(info);
  return out;
}

int32_t AbilsCooldownController::rndAbil_notOnCooldown(std::span<const AbilityInfo* const> infos) const {
  if (_invokedAbils_andRemainingCooldown.size() <= infos.size()) return -1;
  int32_t ready = 0;
  for (const AbilityInfo* info : infos)
    if (info && !isAbil_onCooldown(*info)) ++ready;
  if (ready == 0) return -1;
  int32_t pick = engine::Random::shared().range(0, ready);
  // The draw counts ready abilities, but the result indexes `infos`. For {null, A on cooldown, B,
  // C} and a draw of 1, B uses up the count and C is returned as index 3.
  for (size_t i = 0; i < infos.size(); ++i) {
    if (!infos[i] || isAbil_onCooldown(*infos[i])) continue;
    if (pick-- == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

void AbilsCooldownController::UpdatedByCore() {
  if (_invokedAbils_andRemainingCooldown.empty()) return;
  // Stored times are in unhasted seconds: at haste 1.5 a frame of 0.02 s takes off 0.03.
  const float step = usableHaste() * frameTime();
  auto& v = _invokedAbils_andRemainingCooldown;
  for (auto& e : v) e.second -= step;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return e.second <= 0.0f; }), v.end());
}

// The two global fields keep their last values; setting them is left to the caller.
void AbilsCooldownController::stopGlobalCooldown() {
  AbilityBrain* brain = _abilsBrain.get();
  if (brain && _globalCooldown_routine) brain->stopSequence(_globalCooldown_routine);
  _globalCooldown_routine = {};
}

void AbilsCooldownController::restartGlobalCooldown(float duration) {
  stopGlobalCooldown();
  AbilityBrain* brain = _abilsBrain.get();
  if (!brain) {
    // Not initialised (or the brain is gone): nothing can host the countdown, so the value stays
    // readable but does not run down.
    _globalCooldown = duration;
    _globalCooldownPcnt01 = 0.0f;
    return;
  }
  // The first step already counts the current frame: for 0.4 s and a frame of 0.02 s, 0.38 s
  // remain and progress is 0.05 when this call returns.
  engine::SequenceHandle h = brain->startSequence(cooldownSequence(this, _abilsBrain, duration, false, true));
  // The first step ran inside the start; a sequence that already finished there keeps no handle.
  _globalCooldown_routine = brain->world().sequences().running(h) ? h : engine::SequenceHandle{};
}

engine::Sequence AbilsCooldownController::cooldownSequence(AbilsCooldownController* self,
                                                           engine::Handle<AbilityBrain> host, float duration,
                                                           bool scaleByHaste, bool serveGlobal) {
  float elapsed = 0.0f;
  for (;;) {
    // The brain owns the controller, so `self` may be touched only after this check, which is
    // repeated on each resume.
    if (!host) co_return;
    const float haste = scaleByHaste ? self->usableHaste() : 1.0f;
    elapsed += haste * self->frameTime();
    const float progress = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    float remaining = std::max(duration - elapsed, 0.0f);
    // Turns the rest into real seconds: 10 s at haste 2 with 4 counted leaves 6, shown as 3. Haste
    // 0 skips the division.
    if (scaleByHaste && haste > 0.0f) remaining /= haste;
    if (serveGlobal) {
      self->_globalCooldown = remaining;
      self->_globalCooldownPcnt01 = progress;
    }
    self->_onGlobalCdwn_progress(remaining, progress);
    if (progress >= 1.0f) {
      if (serveGlobal) self->_globalCooldown_routine = {};
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace hw
