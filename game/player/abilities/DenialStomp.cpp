/*
 * Delays its strike with a coroutine: OnAbility_Ready reads the parameters and starts
 * stompSequence, which calls Stomp after 0.25 s. Stomp finds the ground, picks the targets, and
 * pushes and slows them at once, while their damage comes through GiveStatChanges when each glued
 * target is served. The camera shake follows the knight's animation event and does not depend on
 * the coroutine.
 */
#include "game/player/abilities/DenialStomp.h"

#include <algorithm>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void DenialStomp::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_rndSound", _rndSound);
}

void DenialStomp::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &DenialStomp::OnAnimEvent));
}

void DenialStomp::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  if (sender == "DenialStomp" && e._stringParam == "shake camera") player_abils::shakeCamera_medium();
}

void DenialStomp::OnAbility_Ready() {
  _dmg = -getParameter_value(*this, "_dmg");
  _radius = getParameter_value(*this, "_radius");
  _pushAmountPcnt = getParameter_value(*this, "_pushAmountPcnt");
  _numTargs = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numTargs"));
  // Both slow parameters are optional; a missing "_slowDur" becomes 0, which makes Stomp skip the
  // slow.
  _slowPcnt = hasParameter_value(*this, "_slowPcnt") ? getParameter_value(*this, "_slowPcnt") : 0.0f;
  _slowDur = hasParameter_value(*this, "_slowDur") ? getParameter_value(*this, "_slowDur") : 0.0f;
  // Armed before the sequence, so the ability still ends if Stomp finds no knight and returns
  // before setting its own ending.
  AutoKillAfter(kSafetyMaxAge);
  startSequence(stompSequence(this));
}

// The coroutine holds a plain pointer to the ability across the wait, so it must not outlive it;
// OnSceneRestart stops sequences before killing the ability.
engine::Sequence DenialStomp::stompSequence(DenialStomp* self) {
  co_await engine::WaitSeconds{0.25f};
  self->Stomp();
}

void DenialStomp::Stomp() {
  Character* knight = _owner();
  if (!knight) return;
  const glm::vec3 p = knight->transform().position();
  glm::vec3 centre = p, normal{0, 1, 0};
  // The ray starts 4 m above the knight's position and runs 10 m down, so it finds ground from 4 m
  // above him to 6 m below.
  if (auto* physics = world().service<engine::physics::PhysicsWorld>())
    if (auto hit =
            physics->raycast(p + glm::vec3(0, 4, 0), {0, -1, 0}, 10.0f, QuickLayerMask::get().projectileSurface)) {
      centre = hit->point;
      normal = hit->normal;
    }
  stompCentre = centre;
  stomped = true;

  FoundCharacters candidates;
  CheckCharsBySphere(candidates, world(), centre, _radius, QuickLayerMask::get().monster, true);
  // Ranks by distance to the knight, not to the sphere's centre. Squared lengths give the same
  // order without a square root.
  auto d2 = [p](const Character* c) {
    const glm::vec3 d = c->transform().position() - p;
    return glm::dot(d, d);
  };
  stableSortShort(std::span<Character*>(candidates),
                  [&](const Character* a, const Character* b) { return d2(a) < d2(b); });
  // A negative count is raised to 0 before the cast, since -1 as size_t would be huge and select
  // every candidate. Five found with a limit of 3 gives 3.
  const size_t n = std::min(candidates.size(), static_cast<size_t>(std::max(0, _numTargs)));
  for (size_t i = 0; i < n; ++i) {
    Character* t = candidates[i];
    // The interval is far longer than the 30 s safety age, so a target is not served a second
    // time.
    t->GlueAbility(*this, 100000000.0f, 99999999);
    glm::vec3 dir = t->transform().position() - p;
    // Height is dropped before normalising, so the push stays level at full speed. A monster
    // straight above or below the knight has no level direction and gets a zero push instead of
    // NaN.
    dir.y = 0;
    const float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : glm::vec3(0);
    // A "_pushAmountPcnt" of 0.5 gives 6.5 m/s.
    if (Character_Incapacitations* incap = t->incap())
      incap->add_PushVec(dir * (_pushAmountPcnt * kPushSpeed_perUnit), 0.25f, Push_Loco_Vec::How::strong_immobilizing,
                         0.15f);
    if (_slowDur > 0) {
      CharacterStats& stats = t->character_stats();
      stats.tryRmv_TempChangeCoeff_forType(typeid(DenialStomp), StatName::movement_speed);
      // Used as a fraction without dividing by 100: 0.3 leaves 0.7 of the speed.
      stats.Set_tempChange_Coeff(*this, StatName::movement_speed, 1.0f - _slowPcnt, _slowDur);
    }
  }
  engine::SmallVector<engine::Handle<Character>, kMaxQueried> all;
  for (Character* c : candidates) all.emplace_back(c);
  AutoKill_ifTrashcanned_allThese(all, 3.5f);

  player_abils::playRandom(_audioSrc.get(), _rndSound);
  const glm::vec3 at = p + 0.5f * knight->transform().forward() + glm::vec3(0.1f);
  // The ground normal tilts the effect to match a slope.
  _vfx_instance = player_abils::spawnShortEffect(world(), _vfx_prefab, at, player_abils::upAlong(normal), 3.0f, 0.0f);
}

std::optional<HealthChange_AbilOutput> DenialStomp::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  float h = _dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void DenialStomp::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void DenialStomp::OnAbilityDestroy() { _anim.unsubscribe(); }

}  // namespace hw
