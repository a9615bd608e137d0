/*
 * Runs three monster abilities: a jab, a poke and a boost to the caster's own haste. On becoming
 * ready, each one reads its tuning through getParameter_value, settles whom it reaches and glues
 * itself to them. The two attacks give their health change later, when GiveStatChanges is called,
 * while haste changes are written straight into the character's stats. Those changes are removed
 * by ability type before a new one is set, so a repeated cast replaces the last one.
 */
#include "game/monsters/abilities/SpearOrcAbilities.h"

#include <algorithm>
#include <typeindex>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

// Without an owner the ability's own forward stands in. The result may be null when nothing was
// spawned, so callers must keep it as a checked handle.
engine::GameObject* spearHitEffect(CharacterAbility& a, const mfx::TemplateRef& prefab) {
  Character* owner = a._owner();
  const glm::vec3 fwd = owner ? owner->transform().forward() : a.transform().forward();
  const glm::vec3 pos = mfx::pivotPos(a) + 1.5f * fwd;
  engine::GameObject* fx = mfx::spawn(a.world(), prefab, pos, glm::quat(1, 0, 0, 0), nullptr, "spear orc hit");
  if (!fx) return nullptr;
  fx->transform().setLocalScale(glm::vec3(0.3f));
  // Normalizing a zero forward would give NaN, so in that case the effect keeps the identity
  // rotation it was spawned with.
  if (glm::length(fwd) > 0.0f) fx->transform().setRotation(glm::rotation(glm::vec3(1, 0, 0), glm::normalize(fwd)));
  Core::DelayDisableParticleEmission_WithDestroy(fx, 2.0f, 0.0f);
  return fx;
}

// LuckyJab ------------------------------------------------------------------------------------------

void LuckyJab::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_hitVfx_prefab", _hitVfx_prefab);
}

void LuckyJab::OnAbility_Ready() {
  // Damage is a negative health change, so a parameter of 30 is stored as -30.
  _dealtDmg = -getParameter_value(*this, "_damagePcnt");
  _abilRange = getParameter_value(*this, "_abilRange");
  _pcntChance = getParameter_value(*this, "_pcntChance");
  _pcntIntendedDmg = getParameter_value(*this, "_pcntIntendedDmg");
  Character* owner = _owner();
  Character* target = cdata()._targetAtBirthTime.get();
  const glm::vec3 from = owner ? owner->transform().position() : transform().position();
  // Reach is measured from the owner's position, not from the grip where the ability sits. With no
  // target, or one too far off, it ends before any glue or effect is made.
  if (!target || glm::distance(from, target->transform().position()) > _abilRange) {
    KillAbility(0);
    return;
  }
  target->GlueAbility(*this, 0.0f, 999999);
  make_vfx();
}

std::optional<HealthChange_AbilOutput> LuckyJab::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  KillAbility(2.0f, true);
  float h = _dealtDmg;
  // The draw is made in this call. With _dealtDmg -20 and _pcntIntendedDmg 250, a lucky draw gives
  // 250 / 100 * -20 = -50, any other leaves -20.
  if (engine::Random::shared().range(0.0f, 100.0f) <= _pcntChance) h = _pcntIntendedDmg / 100.0f * _dealtDmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void LuckyJab::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void LuckyJab::make_vfx() { _hitVfx_instance = spearHitEffect(*this, _hitVfx_prefab); }

// DetainingPoke ---------------------------------------------------------------------------------------

void DetainingPoke::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_hitVfx_prefab", _hitVfx_prefab);
  engine::field(v, "_dealtDmg", _dealtDmg);
}

void DetainingPoke::OnAbility_Ready() {
  // A reduction of 40 gives 1 - 0.4 = 0.6. The floor of 0 keeps reductions above 100 from making
  // the multiplier negative.
  _hastePcntChange = std::max(0.0f, 1.0f - getParameter_value(*this, "_hastePcntReduce") / 100.0f);
  _abilRange = getParameter_value(*this, "_abilRange");
  _penaltySec = getParameter_value(*this, "_penaltySec");
  Character* owner = _owner();
  const glm::vec3 from = owner ? owner->transform().position() : transform().position();
  // This sweep uses its own fixed radius and does not depend on _abilRange, which limits just the
  // single target below.
  CheckCharsBySphere_thenGlueAbil(*this, from, kKnightRadius, QuickLayerMask::get().player, 999999.0f, 9999999, true);
  AutoKillAfter(3.0f);
  Character* target = cdata()._targetAtBirthTime.get();
  if (target && glm::distance(from, target->transform().position()) <= _abilRange) {
    target->GlueAbility(*this, 0.0f, 999999);
    make_vfx();
  }
}

std::optional<HealthChange_AbilOutput> DetainingPoke::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  if (!victim) return std::nullopt;
  // The glue was made with very large numbers, so taking it off at the first call is what keeps
  // the poke from being applied again and again.
  victim->UnGlueAbility_manual(*this);
  if (dynamic_cast<PlayerCharacter*>(victim)) {
    CharacterStats& stats = victim->character_stats();
    // The new change is keyed by this instance, so a previous poke's change has to be removed by
    // type first or both would be in force.
    stats.tryRmv_TempChangeCoeff_forType(std::type_index(typeid(DetainingPoke)), StatName::haste);
    stats.Set_tempChange_Coeff(*this, StatName::haste, _hastePcntChange, _penaltySec);
    return std::nullopt;
  }
  float h = _dealtDmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void DetainingPoke::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void DetainingPoke::make_vfx() { _hitVfx_instance = spearHitEffect(*this, _hitVfx_prefab); }

// Autosuggestion --------------------------------------------------------------------------------------

void Autosuggestion::OnAbility_Ready() {
  const float boost = getParameter_value(*this, "_hasteBoost");
  const float duration = getParameter_value(*this, "_hasteBoostDuration");
  Character* orc = _owner();
  if (!orc) {
    KillAbility(0);
    return;
  }
  CharacterStats& stats = orc->character_stats();
  stats.tryRmv_TempChangeCoeff_forType(std::type_index(typeid(Autosuggestion)), StatName::haste);
  // A boost of 50 gives a multiplier of 1.5. The kill below uses the same duration, so ability and
  // boost end together.
  stats.Set_tempChange_Coeff(*this, StatName::haste, 1.0f + boost / 100.0f, duration);
  orc->GlueAbility(*this, 999999.0f, 99999999);
  KillAbility(duration, false);
}

void Autosuggestion::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
