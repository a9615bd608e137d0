// The ability classes without behaviour of their own and the two status marks among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

// Each name serves as a key twice, for the type registry and for the catalogue row that the spawn
// reads, so it must match both letter by letter. A new class of this sort needs its name here and
// the count in the first test raised.
const std::vector<std::string> kInertClasses = {
    "Addiction",        "AstralSpike",       "BowmanDexterity",  "CallToFinishOff",      "CorpseThrow",
    "CrematingTouch",   "DarkEmpowerment",   "DelayedFlash",     "DementedRise",         "Disarm",
    "Dissemination",    "DistractingBlow",   "DoomBell",         "DoomRoar",             "FourDimensionalStrike",
    "FrostBite",        "HauntingMemories",  "Immunity",         "KarmicRecoil",         "KarmicWard",
    "Levitate",         "Mangle",            "Menace",           "MercilessVerdict",     "MortalCut",
    "NecroticRevival",  "OilSoak",           "OilyTouch",        "PainfulAssault",       "PiercingShot",
    "PrecariousAnomaly", "RaiseDead",        "RipArmor",         "RoarOfRebuke",         "RollAndSlam",
    "Sacrifice",        "SilenceSeverity",   "SoulBurden",       "TerrifyingRoar",       "TurnToStone",
    "UnderworldSolute", "UnexpectedBarking", "UnimaginableDespair", "UnspokenDebt",      "UnstableCurse",
    "WhispersOfDoubt",  "WoundedVillagerBleed"};

class InertAbilities : public ::testing::Test {
 protected:
  KindsWorld w;
  // Counts the active abilities of this fixture's world. An ability can leave this count before
  // its object is destroyed, so the tests check the count and the handles separately.
  int active() { return AbilityRuntime::of(w.world).activeCount(); }
};

TEST_F(InertAbilities, EachClassIsRegisteredDirectlyUnderTheAbilityBaseAndSpawnsFromItsRowAsExactlyItself) {
  // Guards the list itself: a name dropped by mistake would otherwise just go untested.
  ASSERT_EQ(kInertClasses.size(), 47u);
  const engine::TypeInfo* base = engine::TypeRegistry::instance().find<CharacterAbility>();
  ASSERT_NE(base, nullptr);
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  w.run(2);
  for (const std::string& name : kInertClasses) {
    const engine::TypeInfo* t = engine::TypeRegistry::instance().findByName(name);
    ASSERT_NE(t, nullptr) << name;
    // TypeInfo::base is compared by pointer with the ability base, so a class put in between the
    // two would fail here even though it still derived from CharacterAbility.
    EXPECT_EQ(t->base, base) << name << " derives directly from the ability base";
    CharacterAbility* a = w.spawn(owner, name, w.knight);
    ASSERT_NE(a, nullptr) << name;
    // The spawned object must report the very type entry found by name. A row that created a base
    // or a sibling class would still return a valid pointer and pass the null check above.
    EXPECT_EQ(a->_type(), t) << name;
    EXPECT_EQ(a->typeName(), name);
  }
}

TEST_F(InertAbilities, APlainOneDoesNothingAndEndsAtTheSafetyAgeAndAMarkNeverGluedDoesToo) {
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  w.run(2);
  // Two classes without behaviour and the two marks. Neither mark is glued to a character here, so
  // the safety age is what ends them.
  for (const char* name : {"DoomBell", "Menace", "FrostBite", "OilSoak"}) {
    engine::Handle<CharacterAbility> a = w.spawn(owner, name, w.knight);
    // The two waits stop 0.5 s before and 0.5 s after the safety age, so the test does not depend
    // on the exact frame in which the ability ends.
    w.runSeconds(inert::kSafetyAge - 0.5f);
    EXPECT_TRUE(a.get()) << name;
    EXPECT_TRUE(a->isActive()) << name;
    w.runSeconds(1.0f);
    EXPECT_FALSE(a.get()) << name << " ends at the safety age";
    EXPECT_NEAR(w.health(w.knight), 100, 1e-4);
  }
  EXPECT_EQ(active(), 0);
}

// Three marks meet three fates: the character stays, the character dies, or the mark is taken off.
// The last two must end within a few frames, while the first must last beyond the safety age and
// go when its character's object is destroyed.
TEST_F(InertAbilities, AGluedOilSoakStaysPastTheSafetyAgeAMarkEndsItselfWhenItsCharacterGoesOrDropsIt) {
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  TestCharacter* kept = w.villager({3, 0, 0});
  TestCharacter* killed = w.villager({-3, 0, 0});
  TestCharacter* unglued = w.villager({0, 0, -3});
  w.run(2);
  // Returns a handle because a mark can end itself at a later frame. The glue time of 99999 s is
  // far longer than the test, so a mark that goes has not gone because its glue ran out.
  auto glue = [&](Character* c, const char* name) {
    engine::Handle<CharacterAbility> m = w.spawn(owner, name, nullptr);
    c->GlueAbility(*m, 99999.0f, 999999);
    return m;
  };
  engine::Handle<CharacterAbility> onKept = glue(kept, "OilSoak");
  engine::Handle<CharacterAbility> onKilled = glue(killed, "OilSoak");
  engine::Handle<CharacterAbility> onUnglued = glue(unglued, "FrostBite");
  w.run(3);
  ASSERT_TRUE(onKept.get());
  EXPECT_EQ(static_cast<OilSoak*>(onKept.get())->markedCharacter(), kept);
  unglued->UnGlueAbility_manual(*onUnglued);
  // This announces the death without destroying the villager's object, so the mark has to react to
  // the notice itself. The case of a destroyed object comes at the end, with the kept villager.
  killed->notify_will_die(false);
  w.run(4);
  EXPECT_FALSE(onUnglued.get()) << "a mark no longer carried ends";
  EXPECT_FALSE(onKilled.get()) << "a mark whose character dies ends";
  w.runSeconds(inert::kSafetyAge + 2.0f);
  EXPECT_TRUE(onKept.get()) << "a carried oil soak outlives the safety age (its bog ends it)";
  w.world.destroy(&kept->gameObject());
  w.run(4);
  EXPECT_FALSE(onKept.get());
  EXPECT_EQ(active(), 0);
}

// The counterpart of the glued oil soak: being carried does not extend a FrostBite. The glue time
// is again 99999 s, so the end comes from the mark's own age.
TEST_F(InertAbilities, ACarriedFrostBiteEndsItselfAtTheSafetyAge) {
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  TestCharacter* v = w.villager({3, 0, 0});
  w.run(2);
  engine::Handle<CharacterAbility> mark = w.spawn(owner, "FrostBite", nullptr);
  v->GlueAbility(*mark, 99999.0f, 999999);
  w.runSeconds(inert::kSafetyAge - 0.5f);
  EXPECT_TRUE(mark.get() && mark->isActive());
  w.runSeconds(1.0f);
  EXPECT_FALSE(mark.get());
  EXPECT_EQ(active(), 0);
}

// A subclass of a mark: not the mark.
class FrostBiteLookalike : public FrostBite {};

TEST_F(InertAbilities, MarksAreFoundByTheirExactClassOnly) {
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  w.run(2);
  CharacterAbility* frost = w.spawn(owner, "FrostBite", nullptr);
  CharacterAbility* oil = w.spawn(owner, "OilSoak", nullptr);
  CharacterAbility* other = w.spawn(owner, "DoomBell", nullptr);
  // Added directly as a component, since a spawn by name would need a catalogue row for this
  // class.
  auto* lookalike = w.world.createObject("lookalike")->addComponent<FrostBiteLookalike>();
  struct Case {
    std::vector<CharacterAbility*> glued;
    bool frostBite, oilSoak;
  };
  const Case cases[] = {
      {{}, false, false},
      {{other}, false, false},
      {{other, frost}, true, false},
      {{oil}, false, true},
      {{frost, oil}, true, true},
      {{lookalike}, false, false},
  };
  for (const Case& c : cases) {
    // Each mark looks for its own class and ignores the rest of the list, so a list with both
    // answers yes twice. The lookalike would pass a dynamic_cast to FrostBite, which is why the
    // search must compare exact types.
    EXPECT_EQ(FrostBite::foundIn(c.glued), c.frostBite) << c.glued.size();
    EXPECT_EQ(OilSoak::foundIn(c.glued), c.oilSoak) << c.glued.size();
  }
  EXPECT_TRUE(isExactly<FrostBite>(frost));
  EXPECT_FALSE(isExactly<FrostBite>(lookalike));
  EXPECT_FALSE(isExactly<FrostBite>(nullptr));
}

TEST_F(InertAbilities, MercilessVerdictWritesItsLineOnEverySpawnAndARestartLeavesNoneActive) {
  auto* owner = w.monster<DeliriousSkeleton>({0, 0, 3});
  TestCharacter* v = w.villager({3, 0, 0});
  w.run(2);
  // The capture starts before the two spawns, and the count of 2 shows that the line is written
  // per spawn rather than once per run.
  engine::LogCapture log;
  engine::Handle<CharacterAbility> a = w.spawn(owner, "MercilessVerdict", w.knight);
  engine::Handle<CharacterAbility> b = w.spawn(owner, "MercilessVerdict", w.knight);
  EXPECT_EQ(log.count("merciless verdict"), 2);
  engine::Handle<CharacterAbility> mark = w.spawn(owner, "FrostBite", nullptr);
  v->GlueAbility(*mark, 99999.0f, 999999);
  w.spawn(owner, "Immunity", w.knight);
  w.run(3);
  EXPECT_TRUE(a.get() && b.get());
  // Two verdicts, the glued FrostBite and the Immunity make 4.
  EXPECT_EQ(active(), 4);
  Core::Restart_CurrentScenes();
  // The count falls to 0 inside the restart call, while the objects may take some frames to go.
  // That is why the handles are checked after three more frames.
  EXPECT_EQ(active(), 0) << "left the active abilities at once";
  w.run(3);
  EXPECT_FALSE(a.get());
  EXPECT_FALSE(b.get());
  EXPECT_FALSE(mark.get());
}

}  // namespace
}  // namespace hw::test
