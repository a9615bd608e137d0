/*
 * Strikes a limited number of enemies around the pivot, those with the largest share of health
 * first. OnAbility_Ready reads the parameters, gathers and ranks the candidates, then glues the
 * ability to the chosen ones. GiveStatChanges later serves one target at a time and notes its id
 * in the trashcan, which is what the auto-kill over keptTargets watches.
 */
#include "game/player/abilities/GroupStrike.h"

#include <algorithm>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void GroupStrike::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_rndAudio", _rndAudio);
  engine::field(v, "_audioSource", _audioSource);
  engine::field(v, "_VFX_prefab", _VFX_prefab);
}

void GroupStrike::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &GroupStrike::OnAnimEvent));
}

// The receiver's events are shared between abilities, so both the sender and the string must match
// before the camera shakes.
void GroupStrike::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  if (sender == "GroupStrike" && e._stringParam == "shake camera") player_abils::shakeCamera_medium();
}

void GroupStrike::OnAbility_Ready() {
  _maxRange = getParameter_value(*this, "_maxRange");
  _numAffectedTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numAffectedTargets"));
  _dmg_fromAbility = -getParameter_value(*this, "_damageDealt");
  player_abils::playRandom(_audioSource.get(), _rndAudio);
  // An upper limit on the lifetime, in case some target is never served.
  AutoKillAfter(kSafetyMaxAge);

  Character* knight = _owner();
  if (knight) {
    engine::Transform* feet = knight->feet_Transf();
    const glm::vec3 base = feet ? feet->position() : knight->transform().position();
    player_abils::spawnShortEffect(world(), _VFX_prefab, base + glm::vec3(0, 0.3f, 0), glm::quat(1, 0, 0, 0), 2.0f,
                                   1.5f);
  }
  engine::GameObject* pivot = cdata()._ability_pivot.get();
  const glm::vec3 centre = pivot ? pivot->transform().position() : transform().position();
  FoundCharacters candidates;
  CheckCharsBySphere(candidates, world(), centre, _maxRange, QuickLayerMask::get().enemyOfplayer, true);
  // Ranks by share and not by amount: 90 of 100 health goes ahead of 400 of 1000. Equal shares
  // keep the order of the search.
  stableSortShort(std::span<Character*>(candidates), [](const Character* a, const Character* b) {
    return a->character_stats().stat_pcntOfMax(StatName::health) >
           b->character_stats().stat_pcntOfMax(StatName::health);
  });
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size. Asking for 5 with 3 candidates gives 3.
  const size_t n = std::min(candidates.size(), static_cast<size_t>(std::max(0, _numAffectedTargets)));
  keptTargets.clear();
  for (size_t i = 0; i < n; ++i) {
    candidates[i]->GlueAbility(*this, 0.0f, 999999);
    keptTargets.emplace_back(candidates[i]);
  }
  AutoKill_ifTrashcanned_allThese(keptTargets, 3.0f);
}

std::optional<HealthChange_AbilOutput> GroupStrike::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  // A copy again, so that adjusting one target's damage does not carry over to the next.
  float h = _dmg_fromAbility;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void GroupStrike::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void GroupStrike::OnAbilityDestroy() { _anim.unsubscribe(); }

}  // namespace hw
