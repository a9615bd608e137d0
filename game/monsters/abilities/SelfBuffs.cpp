/*
 * Runs three abilities that act on their own caster: one trades health for timed heals, one gives
 * haste that fades, and one gives haste while scaling dealt damage. AutoImmune and Fress glue
 * themselves to the caster and start a sequence in _round; the sequence keeps time and updates
 * state, which GiveStatChanges turns into a health or haste change when asked. Histeria has no
 * sequence: it applies its timed changes at once and ends by a timed kill. Ability end, object
 * destruction and scene restart lead to one cleanup method per class, which therefore must
 * tolerate repeated calls.
 */
#include "game/monsters/abilities/SelfBuffs.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
/// An effect held on the caster (local position 0); null without a caster or a template.
engine::GameObject* holdOn(CharacterAbility& a, Character* caster, const mfx::TemplateRef& ref, const char* who) {
  if (!caster) return nullptr;
  engine::GameObject* fx = mfx::spawn(a.world(), ref, caster->transform().position(), glm::quat(1, 0, 0, 0),
                                      &caster->gameObject(), who);
  // The spawn takes a world position; zeroing the local one afterwards pins the effect to the
  // caster's origin.
  if (fx) fx->transform().setLocalPosition(glm::vec3(0.0f));
  return fx;
}
glm::vec3 casterPos(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().position();
  return a.transform().position();
}
}  // namespace

// AutoImmune -------------------------------------------------------------------------------------------

int32_t AutoImmune::healCount(float maxHeal, float delay) {
  // The negated comparison also turns a NaN delay into 0, and the division below never sees zero.
  // A maxHeal of 5 with a delay of 1 gives 5 heals; 2.5 with 1 gives 2, the even neighbour.
  if (!(delay > 0.0f)) return 0;
  return lib::roundHalfEven(maxHeal / delay);
}

void AutoImmune::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_purpleHit", _purpleHit);
  engine::field(v, "_heal_holdEff", _heal_holdEff);
  engine::field(v, "reduceHealth_byPcnt", reduceHealth_byPcnt);
  engine::field(v, "maxHealTime", maxHealTime);
  engine::field(v, "healDelay", healDelay);
  engine::field(v, "percent_heal", percent_heal);
}

void AutoImmune::OnAbility_Ready() {
  _round.start(heals(engine::Handle<AutoImmune>(this)));
  shouldHeal = false;
  // Set before gluing, so the first stat request finds the health cost pending. The sequence sets
  // shouldHeal only after a wait, so clearing it above loses no heal.
  shouldDamage = true;
  if (Character* caster = _owner()) caster->GlueAbility(*this, 0.0f, 999999);
  engine::log::info("Ability Start end " + typeName());
}

// Takes a handle because the sequence can outlive the ability: the pointer is fetched again after
// every wait and the sequence ends when it is null. Count and delay are read once, so changing the
// fields later does not affect a running round. With 5 s and 1 s, heals are set at about 1, 2, 3,
// 4 and 5 s and the kill comes at about 5.2 s.
engine::Sequence AutoImmune::heals(engine::Handle<AutoImmune> ability) {
  AutoImmune* a = ability.get();
  if (!a) co_return;
  lib::shortEffect(a->world(), a->_purpleHit, casterPos(*a), nullptr, "AutoImmune", 1.0f);
  a->_held = holdOn(*a, a->_owner(), a->_heal_holdEff, "AutoImmune");
  const int32_t n = healCount(a->maxHealTime, a->healDelay);
  const float delay = a->healDelay;
  for (int32_t i = 0; i < n; ++i) {
    co_await engine::WaitSeconds{delay};
    if (!(a = ability.get())) co_return;
    a->shouldHeal = true;
  }
  // Leaves time for GiveStatChanges to pick up the last shouldHeal; killing the ability in the
  // same step could lose the final heal.
  co_await engine::WaitSeconds{0.2f};
  if (!(a = ability.get())) co_return;
  if (engine::GameObject* held = a->_held.get()) a->world().destroy(held);
  a->KillAbility(0.0f);
}

// A flag is cleared by the request that reads it, so one cost or heal is delivered once however
// often this is called. With nothing pending the result is a change of 0, not an empty optional.
// For example, a usable health of 200 and a reduceHealth_byPcnt of 0.15 give -30.
std::optional<HealthChange_AbilOutput> AutoImmune::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* caster = cdata().currTargChar.get();
  float change = 0.0f;
  if (shouldDamage) {
    change = caster ? -(reduceHealth_byPcnt * caster->character_stats().currStat_toUsableValue(StatName::health)) : 0.0f;
    shouldDamage = false;
  }
  if (shouldHeal) {
    change = percent_heal;
    shouldHeal = false;
  }
  return HealthChange_AbilOutput(change, true);
}

// The sequence is stopped before the effect is removed, so it cannot resume on a finished round.
// Resetting the handle makes a second call harmless, which matters because several teardown paths
// end here.
void AutoImmune::endRound() {
  _round.stop();
  if (engine::GameObject* held = _held.get()) world().destroy(held);
  _held.reset();
}

void AutoImmune::OnAbilityDestroy() { endRound(); }

void AutoImmune::OnDestroy_callback() {
  endRound();
  CharacterAbility::OnDestroy_callback();
}

// The heal round runs on the frame driver, so endRound has to stop it in addition to the ability's
// own sequences.
void AutoImmune::OnSceneRestart() {
  stopAllSequences();
  endRound();
  KillAbility(0.0f, true);
}

// Fress ------------------------------------------------------------------------------------------------

void Fress::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "useFX", useFX);
  engine::field(v, "holdFX", holdFX);
  engine::field(v, "lastingTime", lastingTime);
  engine::field(v, "hasteBonus", hasteBonus);
  engine::field(v, "hasteRecomputeInterval", hasteRecomputeInterval);
}

// Falls in a straight line as pastTime grows. With 20 s and a bonus of 0.15 it is 1.15 at the
// start, 1.075 after 10 s and 1 at the end. A lastingTime of 0 or less gives 1 and avoids the
// division.
float Fress::hasteChange() const {
  if (!(lastingTime > 0.0f)) return 1.0f;
  return 1.0f + hasteBonus * (lastingTime - pastTime) / lastingTime;
}

void Fress::OnAbility_Ready() {
  pastTime = 0.0f;
  // Remembered so that removeHaste can reach the same character during teardown without asking for
  // the owner again.
  _caster = _owner();
  _round.start(effect(engine::Handle<Fress>(this)));
  if (Character* caster = _caster.get()) caster->GlueAbility(*this, hasteRecomputeInterval, 999999);
}

// Time advances in whole seconds, so a lastingTime of 2.5 ends after three waits. pastTime is the
// link to hasteChange: an interval shorter than a second recomputes the same value until the next
// step here.
engine::Sequence Fress::effect(engine::Handle<Fress> ability) {
  Fress* a = ability.get();
  if (!a) co_return;
  lib::shortEffect(a->world(), a->useFX, mfx::pivotPos(*a), nullptr, "Fress", 1.0f);
  a->_held = holdOn(*a, a->_owner(), a->holdFX, "Fress");
  while (a->pastTime < a->lastingTime) {
    co_await engine::WaitSeconds{1.0f};
    if (!(a = ability.get())) co_return;
    a->pastTime += 1.0f;
  }
  // The held effect is handed over for delayed removal. The handle must be reset before the kill,
  // or endRound would destroy the effect at once.
  Core::DelayDisableParticleEmission_WithDestroy(a->_held.get(), 0.0f, 2.0f);
  a->_held.reset();
  a->KillAbility(0.0f);
}

std::optional<HealthChange_AbilOutput> Fress::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  if (Character* caster = cdata().currTargChar.get()) {
    // The previous change is removed first so that the new value replaces it instead of adding to
    // it; both calls use this ability as the key. The empty result below means that health is not
    // touched.
    caster->character_stats().Rmv_a_tempChange(*this, StatName::haste);
    caster->character_stats().Add_a_tempChange(*this, StatName::haste, hasteChange(), -1.0f);
  }
  return std::nullopt;
}

void Fress::removeHaste() {
  if (Character* caster = _caster.get()) caster->character_stats().Rmv_a_tempChange(*this, StatName::haste);
}

// Besides the sequence and the effect, the haste must go too, since GiveStatChanges leaves its
// latest change on the caster.
void Fress::endRound() {
  _round.stop();
  if (engine::GameObject* held = _held.get()) world().destroy(held);
  _held.reset();
  removeHaste();
}

void Fress::OnAbilityDestroy() { endRound(); }

void Fress::OnDestroy_callback() {
  endRound();
  CharacterAbility::OnDestroy_callback();
}

void Fress::OnSceneRestart() {
  stopAllSequences();
  endRound();
  KillAbility(0.0f, true);
}

// Histeria ---------------------------------------------------------------------------------------------

void Histeria::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "histeriaVFX", histeriaVFX);
  engine::field(v, "fadeInVFX", fadeInVFX);
  engine::field(v, "histeriaTimeInSeconds", histeriaTimeInSeconds);
  engine::field(v, "hastePercentage", hastePercentage);
  engine::field(v, "damageMultiplier", damageMultiplier);
}

// Without a caster the ability ends before anything is applied, and _applied stays false so
// cleanup has nothing to undo.
void Histeria::OnAbility_Ready() {
  Character* caster = _owner();
  _caster = caster;
  if (!caster) {
    KillAbility(0.0f);
    return;
  }
  lib::shortEffect(world(), histeriaVFX, caster->transform().position(), &caster->gameObject(), "Histeria",
                   histeriaTimeInSeconds);
  lib::shortEffect(world(), fadeInVFX, mfx::chestPos(*caster) + glm::vec3(0, 1, 0), nullptr, "Histeria", 1.0f);
  caster->character_stats().Add_a_tempChange(*this, StatName::haste, hastePercentage, histeriaTimeInSeconds);
  // The enhancement records take an absolute end time, while the haste change above takes a
  // duration.
  const float until = mfx::now(*this) + histeriaTimeInSeconds;
  // One record is plugged per damage kind, all under this ability as key, so removeChanges can
  // take them off with a single call for AbilityGist::All. At a multiplier of 0.8 a dealt loss of
  // 10 becomes 8.
  for (AbilityGist kind : {AbilityGist::Grim, AbilityGist::Magical, AbilityGist::Physical})
    caster->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Dealt, *this, kind,
                                            e_coeffs(StatName::health, 1.0f, damageMultiplier, until, id()));
  _applied = true;
  // The changes are keyed by the ability and go with it: it lives exactly as long as they do.
  AutoKillAfter(histeriaTimeInSeconds);
}

// _applied lets the cleanup act once although three paths call it. It is cleared before the caster
// is looked up, so a caster that is already gone also counts as finished.
void Histeria::removeChanges() {
  if (!_applied) return;
  _applied = false;
  Character* caster = _caster.get();
  if (!caster) return;
  caster->character_stats().Rmv_a_tempChange(*this, StatName::haste);
  caster->Remove_statChange_Enhancements(StatChange_EnhancementType::Dealt, *this, AbilityGist::All, StatName::health,
                                         false);
}

void Histeria::OnAbilityDestroy() { removeChanges(); }

void Histeria::OnDestroy_callback() {
  removeChanges();
  CharacterAbility::OnDestroy_callback();
}

void Histeria::OnSceneRestart() {
  stopAllSequences();
  removeChanges();
  KillAbility(0.0f, true);
}

}  // namespace hw
