/*
 * Runs two flows side by side. In combat, OnAbility_Ready stores the damage and haste values and
 * glues the ability to the nearest enemies, and GiveStatChanges serves them one at a time. In
 * animation, OnAnimEvent creates, shows and hides the two trails when the knight's events arrive.
 * The flows meet at the end of the ability's life, which waits for served targets and for both
 * trails to be gone.
 */
#include "game/player/abilities/ColdReproach.h"

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void ColdReproach::describeFields(engine::FieldVisitor& v) {
  CharacterAbility_withLastableVFX::describeFields(v);
  engine::field(v, "_mainHitEffectPrefab", _mainHitEffectPrefab);
  engine::field(v, "_secondaryHitEffectPrefab", _secondaryHitEffectPrefab);
  engine::field(v, "_blueSwooshTrail_vfxPrefab", _blueSwooshTrail_vfxPrefab);
  engine::field(v, "_swoosh_audioSrc", _swoosh_audioSrc);
  engine::field(v, "_swooshSound", _swooshSound);
  engine::fieldInRange(v, "_abilityRadius", _abilityRadius, 0.0f, 1000.0f);  // metres
}

// The handler is bound to this object, so OnAbilityDestroy has to unsubscribe it; a later event
// would otherwise call into a destroyed ability.
void ColdReproach::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &ColdReproach::OnAnimEvent));
}

void ColdReproach::OnAbility_Ready() {
  // Damage is a negative health change, so a "_dmgDealt" of 25 is stored as -25.
  _dmgToTargetChar = -getParameter_value(*this, "_dmgDealt");
  _numAffectedTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numAffectedTargets"));
  _haste_dumpen_01 = getParameter_value(*this, "_castTimeReduce") / 100.0f;
  _hasteDumpen_dur = getParameter_value(*this, "_castTimeDur");
  AutoKillAfter(kSafetyMaxAge);

  engine::SmallVector<engine::Handle<Character>, 8> targets;
  // Resolved once for the whole loop. An unset prefab gives null, and victims are then struck
  // without a lasting effect.
  const engine::content::Template* lasting =
      _victim_lastingVFX_prefab.empty() ? nullptr : _victim_lastingVFX_prefab.get();
  if (Character* knight = _owner()) {
    for (Character* t : NearestCharsSphere_numLimited(world(), player_abils::chestPos(*knight), _abilityRadius,
                                                      _numAffectedTargets, QuickLayerMask::get().enemyOfplayer, true)) {
      t->GlueAbility(*this, 0.0f, 999999);
      targets.emplace_back(t);
      const glm::vec3 at = player_abils::chestPos(*t);
      if (auto* fx = player_abils::spawnEffect(world(), _mainHitEffectPrefab, at, glm::quat(1, 0, 0, 0)))
        _mainVFX_instances.emplace_back(fx);
      if (auto* fx = player_abils::spawnEffect(world(), _secondaryHitEffectPrefab, at, glm::quat(1, 0, 0, 0)))
        _secondaryVFX_instances.emplace_back(fx);
      if (lasting) applyVFX_dislodgingOldOne(_victim_lastingVFX_instances(), lasting, *t, 2.0f);
    }
  }
  AutoKill_ifTrashcanned_allThese(targets, 3.0f);
  // Also true when no trail was ever created, so a use whose animation sends no fade-in event is
  // not held open.
  PreventAutoKill_untilSuch([this] { return !_L_swoosherTrail.get() && !_R_swoosherTrail.get(); });
  kill_VFX_ParticleSystems_delayed(&_mainVFX_instances, 2.0f, 2.0f);
  kill_VFX_ParticleSystems_delayed(&_secondaryVFX_instances, 1.0f, 2.0f);
  std::vector<engine::Handle<engine::GameObject>> lastingNow;
  // Takes in the whole family map, not just this use's victims, so effects left by earlier uses
  // get the same 2 s delay.
  for (const auto& [victim, fx] : _victim_lastingVFX_instances()) lastingNow.push_back(fx);
  kill_VFX_ParticleSystems_delayed(&lastingNow, 2.0f, 2.0f);
}

void ColdReproach::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  // Events from other senders are ignored, and an ability already on its way out must not create
  // new trails that would outlast it.
  if (sender != "ColdReproach" || isAlmostDisabled()) return;
  Character* knight = _owner();
  if (e._stringParam == "fade in trail") {
    player_abils::playRandom(_swoosh_audioSrc.get(), _swooshSound);
    const engine::content::Template* t =
        _blueSwooshTrail_vfxPrefab.empty() ? nullptr : _blueSwooshTrail_vfxPrefab.get();
    if (knight && t) {
      // A living trail is reused, so a repeated fade-in does not put a second one on the same
      // hand.
      if (!_L_swoosherTrail.get())
        _L_swoosherTrail =
            SwooshVFX_helper::try_Instantiate_SwooshTrail(*knight, t, CharacterBodypart::leftPalmGrip_Transf, false);
      if (!_R_swoosherTrail.get())
        _R_swoosherTrail =
            SwooshVFX_helper::try_Instantiate_SwooshTrail(*knight, t, CharacterBodypart::rightPalmGrip_Transf, false);
    }
    for (auto* trail : {_L_swoosherTrail.get(), _R_swoosherTrail.get()})
      if (trail) trail->Show(e._floatParam, true);
  } else if (e._stringParam.find("fade out trail") != std::string::npos) {
    // The text is searched rather than compared because it may carry this suffix. Without it a
    // trail is hidden but lives on, ready for another fade-in and still holding the ability open;
    // with it the trail goes and the ability may end.
    const bool destroy = e._stringParam.find("THEN DESTROY IT") != std::string::npos;
    for (auto* trail : {_L_swoosherTrail.get(), _R_swoosherTrail.get()})
      if (trail) trail->Hide(e._floatParam, destroy, true);
  }
}

std::optional<HealthChange_AbilOutput> ColdReproach::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  // The cast gives null for a missing brain or one of another kind, and such a target is simply
  // not interrupted.
  if (auto* brain = dynamic_cast<AbilityBrain*>(target->abilityBrain()))
    brain->tryInterrupt_MyAbility(_owner(), cdata()._interruptTimePenalty);
  CharacterStats& stats = target->character_stats();
  // Removal goes by type because the older penalty was set by another ColdReproach object. It must
  // precede the new one, which has the same type and would be removed too.
  stats.tryRmv_TempChangeCoeff_forType(typeid(ColdReproach), StatName::haste);
  stats.Set_tempChange_Coeff(*this, StatName::haste, 1.0f - _haste_dumpen_01, _hasteDumpen_dur);
  float h = _dmgToTargetChar;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void ColdReproach::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
  // The trails are hidden with a time of 0 and destroyed, rather than left waiting for a fade-out
  // event. Resetting the handles afterwards makes both count as gone.
  for (auto* trail : {_L_swoosherTrail.get(), _R_swoosherTrail.get()})
    if (trail) trail->Hide(0, true, true);
  _L_swoosherTrail.reset();
  _R_swoosherTrail.reset();
}

void ColdReproach::OnAbilityDestroy() { _anim.unsubscribe(); }

}  // namespace hw
