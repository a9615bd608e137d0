/*
 * Works in two stages: OnAbility_Ready reads the parameters, glues the ability to the chosen
 * enemies, spawns their hit effects and arms the endings; GiveStatChanges then serves one glued
 * target per call, taken from cdata().currTargChar. The size and length of the healing cut pass
 * between the stages in fields, so they must be set before any target is glued. Each served id
 * goes into trashcan(), which the end condition reads.
 */
#include "game/player/abilities/Apathy.h"

#include <glm/gtx/quaternion.hpp>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/abilities/PlayerAbil_Tools.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void Apathy::describeFields(engine::FieldVisitor& v) {
  CharacterAbility_withLastableVFX::describeFields(v);
  engine::field(v, "_mainHitEffectPrefab", _mainHitEffectPrefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_use_rndAudio", _use_rndAudio);
  engine::field(v, "_healthDmgToTargetChar", _healthDmgToTargetChar);
}

void Apathy::OnAbility_Ready() {
  const int32_t numTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numAffectedTargets"));
  const float range = getParameter_value(*this, "_maxRange");
  // Percent becomes a fraction: 30 is stored as 0.3, and GiveStatChanges turns that into a healing
  // factor of 0.7.
  _healingDampening_pcnt = getParameter_value(*this, "_healReduce") * 0.01f;
  _healingDampening_duration = getParameter_value(*this, "_healReduceTime");

  engine::SmallVector<engine::Handle<Character>, 8> targets;
  if (Character* knight = _owner()) {
    engine::GameObject* pivot = cdata()._ability_pivot.get();
    const glm::vec3 pivotPos = pivot ? pivot->transform().position() : transform().position();
    FoundCharacters found;
    NearestCharsSphere_numLimited(found, world(), player_abils::chestPos(*knight), range, numTargets,
                                  QuickLayerMask::get().enemyOfplayer, true);
    for (Character* t : found) {
      t->GlueAbility(*this, 0.0f, 999999);
      targets.emplace_back(t);
      const glm::vec3 at = player_abils::chestPos(*t);
      // Points the effect's X axis from the pivot to the victim's chest. A chest on the pivot has
      // no direction, and normalising it would give NaN, so it keeps the identity rotation.
      glm::vec3 right = at - pivotPos;
      glm::quat rot(1, 0, 0, 0);
      if (glm::length(right) > 1e-5f) rot = glm::rotation(glm::vec3(1, 0, 0), glm::normalize(right));
      if (engine::GameObject* fx = player_abils::spawnEffect(world(), _mainHitEffectPrefab, at, rot)) {
        fx->transform().setLocalScale(glm::vec3(2.2f));
        _mainVFX_instances.emplace_back(fx);
      }
    }
  }
  kill_VFX_ParticleSystems_delayed(&_mainVFX_instances, 2.0f, 2.0f);
  std::vector<engine::Handle<engine::GameObject>> lasting;
  for (const auto& [victim, fx] : _victim_lastingVFX_instances()) lasting.push_back(fx);
  kill_VFX_ParticleSystems_delayed(&lasting, _healingDampening_duration, 2.0f);
  AutoKill_ifTrashcanned_allThese(targets, 2.0f);
  player_abils::playRandom(_audioSrc.get(), _use_rndAudio);
  AutoKillAfter(10.0f);
}

std::optional<HealthChange_AbilOutput> Apathy::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  if (auto* brain = dynamic_cast<AbilityBrain*>(target->abilityBrain()))
    brain->tryInterrupt_MyAbility(_owner(), cdata()._interruptTimePenalty);
  AggroCurrTarg_atOwner(*target, 7);
  // An end time on the world clock, not a duration: a 2.5 s cut placed at 100 s runs until 102.5.
  const float until = static_cast<float>(world().clock().time) + _healingDampening_duration;
  // The first factor scales health gained and the second health lost, so damage taken stays as it
  // was.
  const e_coeffs cut(StatName::health, 1.0f - _healingDampening_pcnt, 1.0f, until);
  // Must come before the new cut is plugged in; the other order could remove the cut just added.
  target->Remove_statChange_Enhancements(StatChange_EnhancementType::Taken, *this, AbilityGist::All, StatName::health,
                                         true);
  target->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this, AbilityGist::All, cut);
  // Adjusted in a local copy, because the field is read again for the next target and in-place
  // changes would build up.
  float h = _healthDmgToTargetChar;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void Apathy::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
