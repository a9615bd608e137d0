/*
 * Implements two heals with one pattern: OnAbility_Ready turns parameters into amounts and glues
 * the ability to the living villagers and the knight, and GiveStatChanges later returns a heal for
 * the current target. Calming Star marks a target as done on its first serving, while Future Hopes
 * is served at an interval and counts ticks per target until the count is full. Both compare the
 * target with _owner() to pick the knight's share. The amounts live in fields shared by all
 * targets, so each heal is worked out in a local copy.
 */
#include "game/player/abilities/CalmingStar.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/Core.h"
#include "game/player/abilities/PlayerAbil_Tools.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

// Calming Star -------------------------------------------------------------------------------------------

void CalmingStar::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_VFX_prefab", _VFX_prefab);
  engine::field(v, "_sfx_rndAudio", _sfx_rndAudio);
  engine::field(v, "_audioSource", _audioSource);
}

void CalmingStar::OnAbility_Ready() {
  _villager_healingAmount = getParameter_value(*this, "_healAmount");
  _speedSlow_pcnt = getParameter_value(*this, "_speedSlow") / 100.0f;
  _speedSlow_duration = getParameter_value(*this, "_speedSlowSec");
  // Stored as a fraction: with 40 here and a heal of 50, the knight gets 20 before the usual
  // adjustment.
  _healingCoeff_ifOwner = getParameter_value(*this, "_ownerHeal_pcnt") / 100.0f;
  AutoKillAfter(kSafetyMaxAge);
  if (engine::GameObject* pivot = cdata()._ability_pivot.get()) transform().setPosition(pivot->transform().position());
  player_abils::playRandom(_audioSource.get(), _sfx_rndAudio);

  CharacterListLease targets(world());
  player_abils::livingVillagers(world(), *targets);
  // The knight joins the villagers' list so that one loop serves both. The check matters because
  // that loop dereferences every entry.
  if (Character* knight = _owner()) targets->push_back(knight);
  engine::SmallVector<engine::Handle<Character>, 8> served;
  for (Character* t : *targets) {
    if (auto* fx = player_abils::spawnShortEffect(world(), _VFX_prefab, player_abils::chestPos(*t),
                                                  glm::quat(1, 0, 0, 0), 2.5f, 0.0f))
      _effects.emplace_back(fx);
    t->GlueAbility(*this, 0.0f, 999999);
    served.emplace_back(t);
  }
  AutoKill_ifTrashcanned_allThese(served, 3.0f);
  // Holds back the ending above while any effect still exists. A handle yields null once its
  // effect is destroyed, and with no effects spawned the test passes at once.
  PreventAutoKill_untilSuch([this] {
    for (const auto& e : _effects)
      if (e.get()) return false;
    return true;
  });
}

std::optional<HealthChange_AbilOutput> CalmingStar::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  float h = _villager_healingAmount;
  // The knight's branch changes the heal and the villagers' branch changes the speed, so nobody
  // gets both. A "_speedSlow" of 30 leaves a villager a speed coefficient of 0.7.
  if (target == _owner())
    h *= _healingCoeff_ifOwner;
  else
    target->character_stats().Set_tempChange_Coeff(*this, StatName::movement_speed, 1.0f - _speedSlow_pcnt,
                                                   _speedSlow_duration);
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void CalmingStar::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// Future Hopes -------------------------------------------------------------------------------------------

void FutureHopes::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  // The range starts at 1 because OnAbility_Ready divides by this value.
  engine::fieldInRange(v, "_numTicks", _numTicks, 1.0f, 10000.0f);
  engine::field(v, "_main_vfx_Prefab", _main_vfx_Prefab);
  engine::field(v, "_vfx_hotPrefab", _vfx_hotPrefab);
  engine::field(v, "_vfx_hotHealPrefab", _vfx_hotHealPrefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_rndAudio", _rndAudio);
}

void FutureHopes::OnAbility_Ready() {
  player_abils::playRandom(_audioSrc.get(), _rndAudio);
  const float numTicks = _numTicks > 0 ? _numTicks : 1.0f;
  const float healTime = getParameter_value(*this, "_healTime");
  // With 5 ticks, a "_healTime" of 5 and a "_healAmount" of 100 give one tick of 20 each second.
  const float interval = healTime / numTicks;
  _healingPerTick = getParameter_value(*this, "_healAmount") / numTicks;
  _healingCoeff_ifOwner = getParameter_value(*this, "_ownerHeal_pcnt") / 100.0f;

  CharacterListLease villagers(world());
  player_abils::livingVillagers(world(), *villagers);
  for (Character* v : *villagers) {
    v->GlueAbility(*this, interval, 999999);
    appliedTicks(*v) = 0;
    MakeSusceptible_toDamage(*v);
    create_VFXs(*v, healTime);
  }
  // The knight gets the same ticks and effects as a villager, but no MakeSusceptible_toDamage: the
  // extra damage is the villagers' price alone.
  if (Character* knight = _owner()) {
    knight->GlueAbility(*this, interval, 99999999);
    appliedTicks(*knight) = 0;
    create_VFXs(*knight, healTime);
  }
  // No ending on served targets is armed here, so this timer sets the length; a tick due later
  // than 7.3 s is lost.
  AutoKillAfter(kLifetime);
}

// Searches linearly and returns a reference into the vector. A later call that adds an entry may
// move the storage, so finish with one reference before asking for another target's.
int& FutureHopes::appliedTicks(Character& target) {
  const engine::Handle<Character> h(&target);
  for (AppliedTicks& t : _character_toNumAppliedTicks)
    if (t.who == h) return t.ticks;
  _character_toNumAppliedTicks.push_back(AppliedTicks{h, 0});
  return _character_toNumAppliedTicks.back().ticks;
}

void FutureHopes::MakeSusceptible_toDamage(Character& villager) {
  const float until = static_cast<float>(world().clock().time) + getParameter_value(*this, "_dmgTakenTime");
  // Leaves healing at 1.0 and raises only the loss factor: 20 percent becomes 1.2.
  const e_coeffs more(StatName::health, 1.0f, 1.0f + getParameter_value(*this, "_xtraDmgTakenPcnt") / 100.0f, until);
  villager.Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this,
                                           AbilityGist::Magical | AbilityGist::Grim, more);
}

void FutureHopes::create_VFXs(Character& target, float healTime) {
  engine::GameObject& chest = player_abils::chestObject(target);
  const glm::vec3 at = chest.transform().position();
  // Only the main effect is remembered, for OnAbilityDestroy to stop. The second one below is
  // given healTime as its own lifetime and needs no handle.
  if (auto* fx = player_abils::spawnEffect(world(), _main_vfx_Prefab, at, glm::quat(1, 0, 0, 0), &chest))
    _mainEffects.emplace_back(fx);
  player_abils::spawnShortEffect(world(), _vfx_hotPrefab, at, glm::quat(1, 0, 0, 0), healTime, 6.0f, &chest);
}

std::optional<HealthChange_AbilOutput> FutureHopes::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  int& ticks = appliedTicks(*target);
  // The count is tested before it is raised. With five ticks, calls one to five heal and take it
  // from 0 to 5; a sixth finds 5, marks the target as done and heals nothing.
  if (static_cast<float>(ticks) >= _numTicks) {
    trashcan().insert(target->id());
    return std::nullopt;
  }
  ++ticks;
  player_abils::spawnShortEffect(world(), _vfx_hotHealPrefab, player_abils::chestPos(*target), glm::quat(1, 0, 0, 0),
                                 1.0f, 2.5f);
  float h = _healingPerTick;
  if (target == _owner()) h *= _healingCoeff_ifOwner;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void FutureHopes::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void FutureHopes::OnAbilityDestroy() {
  // The lasting effect ends with the ability (it would otherwise stay on the target for good).
  for (const auto& fx : _mainEffects) Core::DelayDisableParticleEmission_WithDestroy(fx.get(), 0.0f, 2.0f);
  _mainEffects.clear();
}

}  // namespace hw
