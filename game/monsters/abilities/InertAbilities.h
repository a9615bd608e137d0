// Ability classes without behaviour of their own. Each derives directly from CharacterAbility and
// reacts only to an in-place scene restart (it stops its sequences and ends at once, leaving the
// active abilities at once).
//
// Two of them are status marks: another ability glues an instance onto a character and later
// recognises the character by an ability of that exact class among the ones glued on it (a
// subclass does not count): `FrostBite` (made by Avalanche, read by Shatter) and `OilSoak` (made
// and ended by the magic bog, read by Incinerate). A mark remembers the character of its first
// tick and ends itself once that character is gone or dying, or no longer carries it; a mark that
// was never glued ends at the safety age. Marks end themselves: a frost bite `inert::kSafetyAge`
// seconds after it was made (nobody ends it); an oil soak lasts while it is carried (its bog ends
// it).
//
// The others are spawned only from a catalogue row by some brain and would never end: they end at
// the safety age (`inert::kSafetyAge` seconds after their creation). `MercilessVerdict` writes
// "merciless verdict" to the log when it is ready.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

namespace inert {
/// Seconds after which an ability that would otherwise never end is killed.
inline constexpr float kSafetyAge = 10.0f;
/// The restart rule of every inert class: stop its sequences, end at once.
void restart(CharacterAbility& a);
}  // namespace inert

// Plain inert classes: the safety age is their only end besides a restart.
#define HW_INERT_ABILITY(Name)                      \
  class Name : public CharacterAbility {            \
   public:                                          \
    void OnAbility_Ready() override;                \
    void OnSceneRestart() override;                 \
  };

HW_INERT_ABILITY(Addiction)
HW_INERT_ABILITY(AstralSpike)
HW_INERT_ABILITY(BowmanDexterity)
HW_INERT_ABILITY(CallToFinishOff)
HW_INERT_ABILITY(CorpseThrow)
HW_INERT_ABILITY(CrematingTouch)
HW_INERT_ABILITY(DarkEmpowerment)
HW_INERT_ABILITY(DelayedFlash)
HW_INERT_ABILITY(DementedRise)
HW_INERT_ABILITY(Disarm)
HW_INERT_ABILITY(Dissemination)
HW_INERT_ABILITY(DistractingBlow)
HW_INERT_ABILITY(DoomBell)
HW_INERT_ABILITY(DoomRoar)
HW_INERT_ABILITY(FourDimensionalStrike)
HW_INERT_ABILITY(HauntingMemories)
HW_INERT_ABILITY(KarmicRecoil)
HW_INERT_ABILITY(KarmicWard)
HW_INERT_ABILITY(Levitate)
HW_INERT_ABILITY(Mangle)
HW_INERT_ABILITY(MortalCut)
HW_INERT_ABILITY(NecroticRevival)
HW_INERT_ABILITY(OilyTouch)
HW_INERT_ABILITY(PainfulAssault)
HW_INERT_ABILITY(PiercingShot)
HW_INERT_ABILITY(PrecariousAnomaly)
HW_INERT_ABILITY(RaiseDead)
HW_INERT_ABILITY(RipArmor)
HW_INERT_ABILITY(RoarOfRebuke)
HW_INERT_ABILITY(RollAndSlam)
HW_INERT_ABILITY(Sacrifice)
HW_INERT_ABILITY(SilenceSeverity)
HW_INERT_ABILITY(SoulBurden)
HW_INERT_ABILITY(TerrifyingRoar)
HW_INERT_ABILITY(TurnToStone)
HW_INERT_ABILITY(UnderworldSolute)
HW_INERT_ABILITY(UnexpectedBarking)
HW_INERT_ABILITY(UnimaginableDespair)
HW_INERT_ABILITY(UnspokenDebt)
HW_INERT_ABILITY(UnstableCurse)
HW_INERT_ABILITY(WhispersOfDoubt)
HW_INERT_ABILITY(WoundedVillagerBleed)

#undef HW_INERT_ABILITY

/// When ready it writes "merciless verdict" to the log.
class MercilessVerdict : public CharacterAbility {
 public:
  void OnAbility_Ready() override;
  void OnSceneRestart() override;
};

/// Fields kept for the template; nothing reads them.
class Menace : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnSceneRestart() override;

  mfx::TemplateRef actorEffect;
  float reducedChargingPercent = 80.0f;
  engine::Handle<engine::GameObject> effectInstace;
};

/// Fields kept for the template; nothing reads them.
class Immunity : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnSceneRestart() override;

  mfx::TemplateRef useFX;
  mfx::TemplateRef holdFX;
};

/// What the two marks share: the character they were glued on and their own end (a member, so
/// that both marks still derive directly from CharacterAbility).
class MarkLife {
 public:
  void ready(CharacterAbility& mark);
  /// Remembers the character of the first tick.
  void tick(CharacterAbility& mark);
  /// Ends the mark once its character is gone, dying or no longer carries it, or it is older than
  /// `maxAge` seconds (none for a negative one).
  void lateStep(CharacterAbility& mark, float maxAge);
  Character* markedCharacter() const { return _marked.get(); }

 private:
  engine::Handle<Character> _marked;
  bool _wasGlued = false;
};

#define HW_MARK_ABILITY(Name, MaxAge)                                                                           \
  class Name : public CharacterAbility {                                                                        \
   public:                                                                                                      \
    void OnAbility_Ready() override { _life.ready(*this); }                                                     \
    std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>&) override {    \
      _life.tick(*this);                                                                                        \
      return std::nullopt;                                                                                      \
    }                                                                                                           \
    void AbilityLateUpdate() override { _life.lateStep(*this, MaxAge); }                                        \
    void OnSceneRestart() override { inert::restart(*this); }                                                   \
    /** The character the mark was glued on (known from its first tick); null before it or once gone. */      \
    Character* markedCharacter() const { return _life.markedCharacter(); }                                     \
    /** True when one of `glued` is exactly this mark's class. */                                              \
    static bool foundIn(std::span<CharacterAbility* const> glued);                                              \
                                                                                                                \
   private:                                                                                                     \
    MarkLife _life;                                                                                             \
  };

/// The frost-bite mark (see the file comment).
HW_MARK_ABILITY(FrostBite, inert::kSafetyAge)
/// The oil mark (see the file comment).
HW_MARK_ABILITY(OilSoak, -1.0f)

#undef HW_MARK_ABILITY

/// True when `a` is of exactly the class M (a subclass does not count).
template <class M>
bool isExactly(const CharacterAbility* a) {
  return a && typeid(*a) == typeid(M);
}

}  // namespace hw
