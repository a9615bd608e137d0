/*
 * Most classes here share two generated steps: once ready they schedule their own end at the
 * safety age, and on a restart they end at once. The marks work differently: MarkLife stores the
 * first character it sees in tick, and lateStep then decides whether the mark may go on. The
 * foundIn functions let other abilities search a character's glued abilities for a mark.
 */
#include "game/monsters/abilities/InertAbilities.h"

#include "engine/core/log.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/GluedAbils_utility.h"

namespace hw {

void inert::restart(CharacterAbility& a) {
  // Sequences stop before the kill, so none of them resumes in an ability that is ending.
  a.stopAllSequences();
  a.KillAbility(0.0f, true);
}

// Defines the two overrides that the header declares for each class. A class declared there but
// left out here has no definition for them and fails to link.
#define HW_INERT_ABILITY_STEPS(Name)                                      \
  void Name::OnAbility_Ready() { AutoKillAfter(inert::kSafetyAge); }     \
  void Name::OnSceneRestart() { inert::restart(*this); }

HW_INERT_ABILITY_STEPS(Addiction)
HW_INERT_ABILITY_STEPS(AstralSpike)
HW_INERT_ABILITY_STEPS(BowmanDexterity)
HW_INERT_ABILITY_STEPS(CallToFinishOff)
HW_INERT_ABILITY_STEPS(CorpseThrow)
HW_INERT_ABILITY_STEPS(CrematingTouch)
HW_INERT_ABILITY_STEPS(DarkEmpowerment)
HW_INERT_ABILITY_STEPS(DelayedFlash)
HW_INERT_ABILITY_STEPS(DementedRise)
HW_INERT_ABILITY_STEPS(Disarm)
HW_INERT_ABILITY_STEPS(Dissemination)
HW_INERT_ABILITY_STEPS(DistractingBlow)
HW_INERT_ABILITY_STEPS(DoomBell)
HW_INERT_ABILITY_STEPS(DoomRoar)
HW_INERT_ABILITY_STEPS(FourDimensionalStrike)
HW_INERT_ABILITY_STEPS(HauntingMemories)
HW_INERT_ABILITY_STEPS(KarmicRecoil)
HW_INERT_ABILITY_STEPS(KarmicWard)
HW_INERT_ABILITY_STEPS(Levitate)
HW_INERT_ABILITY_STEPS(Mangle)
HW_INERT_ABILITY_STEPS(MortalCut)
HW_INERT_ABILITY_STEPS(NecroticRevival)
HW_INERT_ABILITY_STEPS(OilyTouch)
HW_INERT_ABILITY_STEPS(PainfulAssault)
HW_INERT_ABILITY_STEPS(PiercingShot)
HW_INERT_ABILITY_STEPS(PrecariousAnomaly)
HW_INERT_ABILITY_STEPS(RaiseDead)
HW_INERT_ABILITY_STEPS(RipArmor)
HW_INERT_ABILITY_STEPS(RoarOfRebuke)
HW_INERT_ABILITY_STEPS(RollAndSlam)
HW_INERT_ABILITY_STEPS(Sacrifice)
HW_INERT_ABILITY_STEPS(SilenceSeverity)
HW_INERT_ABILITY_STEPS(SoulBurden)
HW_INERT_ABILITY_STEPS(TerrifyingRoar)
HW_INERT_ABILITY_STEPS(TurnToStone)
HW_INERT_ABILITY_STEPS(UnderworldSolute)
HW_INERT_ABILITY_STEPS(UnexpectedBarking)
HW_INERT_ABILITY_STEPS(UnimaginableDespair)
HW_INERT_ABILITY_STEPS(UnspokenDebt)
HW_INERT_ABILITY_STEPS(UnstableCurse)
HW_INERT_ABILITY_STEPS(WhispersOfDoubt)
HW_INERT_ABILITY_STEPS(WoundedVillagerBleed)
HW_INERT_ABILITY_STEPS(Menace)
HW_INERT_ABILITY_STEPS(Immunity)

#undef HW_INERT_ABILITY_STEPS

void MercilessVerdict::OnAbility_Ready() {
  engine::log::info("merciless verdict");
  AutoKillAfter(inert::kSafetyAge);
}
void MercilessVerdict::OnSceneRestart() { inert::restart(*this); }

void Menace::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "actorEffect", actorEffect);
  engine::field(v, "reducedChargingPercent", reducedChargingPercent);
  engine::field(v, "effectInstace", effectInstace);
}

void Immunity::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "useFX", useFX);
  engine::field(v, "holdFX", holdFX);
}

// Marks ------------------------------------------------------------------------------------------------

void MarkLife::ready(CharacterAbility& mark) {
  (void)mark;
  // Forgets any earlier character, so the next tick that has a target decides whom the mark
  // belongs to.
  _marked.reset();
  _wasGlued = false;
}

void MarkLife::tick(CharacterAbility& mark) {
  // Only the first target counts. A tick without one leaves the flag unset, so a later tick can
  // still record it.
  if (_wasGlued) return;
  if (Character* c = mark.cdata().currTargChar.get()) {
    _marked = c;
    _wasGlued = true;
  }
}

void MarkLife::lateStep(CharacterAbility& mark, float maxAge) {
  const float age = mfx::now(mark) - mark.bournTime();
  // Until the first tick the stored handle is empty, which the last test below would take for a
  // character that is gone; this branch lets the mark wait up to the safety age instead.
  if (!_wasGlued) {
    if (age > inert::kSafetyAge) mark.KillAbility(0.0f);
    return;
  }
  // FrostBite passes 10 s and so ends once its age exceeds that, even on a living character;
  // OilSoak passes -1, which skips this test.
  if (maxAge >= 0.0f && age > maxAge) {
    mark.KillAbility(0.0f);
    return;
  }
  Character* c = _marked.get();
  // The null test must come first, as the other two use the character. The last one catches a mark
  // that was taken off while its character lives on.
  if (!c || c->is_will_die() || !c->gluedAbilities().isGlued(mark)) mark.KillAbility(0.0f);
}

bool FrostBite::foundIn(std::span<CharacterAbility* const> glued) {
  // Compares exact classes, and null entries count as no match.
  for (const CharacterAbility* a : glued)
    if (isExactly<FrostBite>(a)) return true;
  return false;
}

bool OilSoak::foundIn(std::span<CharacterAbility* const> glued) {
  for (const CharacterAbility* a : glued)
    if (isExactly<OilSoak>(a)) return true;
  return false;
}

}  // namespace hw
