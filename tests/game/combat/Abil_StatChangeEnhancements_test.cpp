/*
 * Checks the table that files stat-change coefficients by ability kind, initiating ability and
 * stat. Tests insert records, then read them back through the lookup, the per-kind maps or
 * empty(). Time comes from a clock the tests set by hand, and expired or useless records are
 * dropped when UpdateMeEveryFrame runs, so both steps are needed to see an expiry. The last test
 * leaves the table aside and calls a record's callback directly.
 */
#include "game/combat/Abil_StatChangeEnhancements.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "CombatTestDoubles.h"

namespace hw::test {
namespace {

// The declaration order matters: the combat clock takes the address of the clock, the table is
// built on the combat clock, and the abilities need the world. Abilities a and b share one type
// while c has another, which the removal by type depends on.
class EnhancementsTest : public ::testing::Test {
 protected:
  // The defaults give a health record with expiry -1, meaning it stays until removed. A positive
  // coefficient of 1 with a different negative one keeps a record from counting as useless.
  static e_coeffs rec(float pos, float neg, float lastsUntil = -1, StatName s = StatName::health) {
    return e_coeffs(s, pos, neg, lastsUntil);
  }
  // Counts the matching records, so a test can check for presence without holding on to the
  // pointers.
  size_t found(AbilityGist g, StatName s = StatName::health) {
    return table.getRelevant_eCoeffs_REFERENCES(g, s).size();
  }

  engine::World world;
  engine::Clock clock;
  CombatClock combatClock{&clock};
  Taken_statChange_Enhancements table{combatClock};
  FakeAbility* a = world.createObject("a")->addComponent<FakeAbility>();
  FakeAbility* b = world.createObject("b")->addComponent<FakeAbility>();
  OtherFakeAbility* c = world.createObject("c")->addComponent<OtherFakeAbility>();
};

TEST_F(EnhancementsTest, RecordsAreFoundByKindAndStatInKindThenInitiatorOrder) {
  // Inserted first but expected last: the lookup goes through Physical before Magical, whatever
  // the order of insertion. Within Physical, a's record precedes b's, giving 2, 3 and 0.5 in the
  // fields checked.
  table.InsertAbilEnhancement(AbilityGist::Magical, b, rec(1, 0.5f));
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 2));
  table.InsertAbilEnhancement(AbilityGist::Physical, b, rec(3, 1));
  const auto all = table.getRelevant_eCoeffs_REFERENCES(AbilityGist::All, StatName::health);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FLOAT_EQ(all[0]->coeff_forNegativeChanges, 2);
  EXPECT_FLOAT_EQ(all[1]->coeff_forPositiveChanges, 3);
  EXPECT_FLOAT_EQ(all[2]->coeff_forNegativeChanges, 0.5f);
  EXPECT_EQ(found(AbilityGist::Grim), 0u);
  EXPECT_EQ(found(AbilityGist::Physical, StatName::armor), 0u);
}

TEST_F(EnhancementsTest, AllFilesASharedRecordUnderEveryKind) {
  table.InsertAbilEnhancement(AbilityGist::All, a, rec(2, 2));
  const auto all = table.getRelevant_eCoeffs_REFERENCES(AbilityGist::All, StatName::health);
  ASSERT_EQ(all.size(), 3u);
  // The lookup returns pointers, so equality here means the same record object, not equal
  // contents.
  EXPECT_EQ(all[0], all[2]) << "one record shared by the kinds, not copies";
  // Taking the shared record out of one kind must leave it reachable under the other two. The
  // final false limits the removal to this very initiator.
  table.Remove_AbilCoefficient(a, AbilityGist::Physical, StatName::health, false);
  EXPECT_EQ(found(AbilityGist::Physical), 0u);
  EXPECT_EQ(found(AbilityGist::Magical), 1u);
  EXPECT_EQ(found(AbilityGist::Grim), 1u);
  EXPECT_TRUE(table.physicalAbils_coeffs().empty()) << "an initiator left without records leaves the kind";
}

TEST_F(EnhancementsTest, SecondRecordOfOneInitiatorAndStatReplacesTheFirst) {
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 0.5f));
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 3));
  // A different stat from the same initiator is a separate record, so it must not displace the
  // health one, whose 0.5 has just been replaced by 3.
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 4, -1, StatName::armor));
  const auto r = table.getRelevant_eCoeffs_REFERENCES(AbilityGist::Physical, StatName::health);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FLOAT_EQ(r[0]->coeff_forNegativeChanges, 3);
  EXPECT_EQ(found(AbilityGist::Physical, StatName::armor), 1u);
}

TEST_F(EnhancementsTest, NegativeCoefficientsAreStoredAsZero) {
  // Both values are raised to 0 on construction. A record of zeros is still worth keeping: useless
  // means both coefficients are 1, as the last check shows.
  const e_coeffs e(StatName::health, -2, -0.5f, -1);
  EXPECT_FLOAT_EQ(e.coeff_forPositiveChanges, 0);
  EXPECT_FLOAT_EQ(e.coeff_forNegativeChanges, 0);
  EXPECT_FLOAT_EQ(e.coeffFor(-10), 0);
  EXPECT_FALSE(e.isUseless());
  EXPECT_TRUE(e_coeffs(StatName::armor, 1, 1, -1).isUseless());
}

TEST_F(EnhancementsTest, UpkeepDropsExpiredAndUselessRecordsAndEmptyInitiators) {
  clock.time = 10;
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 1));         // useless
  table.InsertAbilEnhancement(AbilityGist::Physical, b, rec(1, 0.5f, 12));  // expires after 12
  table.InsertAbilEnhancement(AbilityGist::Magical, b, rec(1, 0.5f, -1));   // until removed
  // Only -1 stands for no expiry. Any other negative time is compared with the clock like a normal
  // one, so -3 is long past at 10.
  table.InsertAbilEnhancement(AbilityGist::Grim, c, rec(1, 0.5f, -3));      // a negative time other than -1: expired
  table.UpdateMeEveryFrame();
  EXPECT_EQ(table.physicalAbils_coeffs().size(), 1u);
  EXPECT_EQ(found(AbilityGist::Physical), 1u);
  EXPECT_TRUE(table.grimAbils_coeffs().empty());
  // Expiry is strict: at exactly 12 the record stays, and at 12.5 it goes, taking its initiator's
  // entry with it.
  clock.time = 12;
  table.UpdateMeEveryFrame();
  EXPECT_EQ(found(AbilityGist::Physical), 1u) << "a record lives through its expiry moment";
  clock.time = 12.5;
  table.UpdateMeEveryFrame();
  EXPECT_TRUE(table.physicalAbils_coeffs().empty());
  // Even a huge clock value must leave the -1 record in place.
  clock.time = 1e7;
  table.UpdateMeEveryFrame();
  EXPECT_EQ(found(AbilityGist::Magical), 1u);
}

TEST_F(EnhancementsTest, RemovalBySameTypeReachesEveryInitiatorOfThatExactType) {
  table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 2));
  table.InsertAbilEnhancement(AbilityGist::Physical, b, rec(1, 2));
  table.InsertAbilEnhancement(AbilityGist::Physical, c, rec(1, 2));
  // With the last argument true, a stands for its whole type: b's record goes as well, though b
  // isn't passed, while c's stays because its type differs.
  table.Remove_AbilCoefficient(a, AbilityGist::Physical, StatName::health, true);
  const auto left = table.physicalAbils_coeffs();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].first == StatRequestor(c));
  table.Remove_AllCoefficientsViaAbility(c, AbilityGist::All);
  EXPECT_TRUE(table.empty());
}

// empty() is what every change asks before it walks a table: it must follow each way the maps
// fill and empty, step by step.
TEST_F(EnhancementsTest, EmptyFollowsEveryWayTheMapsFillAndEmpty) {
  // Works out the answer from the three kind maps themselves, as an independent check on empty().
  auto maps_empty = [&] {
    return table.physicalAbils_coeffs().empty() && table.magicAbils_coeffs().empty() &&
           table.grimAbils_coeffs().empty();
  };
  clock.time = 10;
  // One change to the table and the value empty() must have right after it.
  struct Step {
    const char* what;
    std::function<void()> run;
    bool empty;
  };
  // Each step starts from what the one before left behind, so the order can't be changed freely:
  // "removing another stat keeps it" needs the Grim record inserted just above it.
  const std::vector<Step> steps = {
      {"a record without a stat is refused",
       [&] { table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 2, -1, StatName::unknown)); }, true},
      {"a mask without kinds files nothing", [&] { table.InsertAbilEnhancement(AbilityGist{}, a, rec(1, 2)); }, true},
      {"a record under one kind", [&] { table.InsertAbilEnhancement(AbilityGist::Grim, a, rec(1, 2)); }, false},
      {"removing another stat keeps it",
       [&] { table.Remove_AbilCoefficient(a, AbilityGist::All, StatName::armor, false); }, false},
      {"removing its stat empties the table",
       [&] { table.Remove_AbilCoefficient(a, AbilityGist::Grim, StatName::health, false); }, true},
      {"a timed record", [&] { table.InsertAbilEnhancement(AbilityGist::All, b, rec(1, 2, 11)); }, false},
      {"the upkeep before its expiry keeps it", [&] { table.UpdateMeEveryFrame(); }, false},
      {"the upkeep after its expiry drops it",
       [&] {
         // Past the timed record's expiry of 11, which the previous step at time 10 had not yet
         // reached.
         clock.time = 11.5;
         table.UpdateMeEveryFrame();
       },
       true},
      {"a useless record", [&] { table.InsertAbilEnhancement(AbilityGist::Magical, c, rec(1, 1)); }, false},
      {"the upkeep drops the useless record", [&] { table.UpdateMeEveryFrame(); }, true},
      {"two initiators", [&] {
         // a is filed only under Physical and b only under Magical. Removing a therefore leaves
         // the table filled, and the mask Magical alone is then enough to clear b.
         table.InsertAbilEnhancement(AbilityGist::Physical, a, rec(1, 2));
         table.InsertAbilEnhancement(AbilityGist::Magical, b, rec(1, 2));
       }, false},
      {"one initiator leaves", [&] { table.Remove_AllCoefficientsViaAbility(a, AbilityGist::All); }, false},
      {"the other leaves with a narrower mask",
       [&] { table.Remove_AllCoefficientsViaAbility(b, AbilityGist::Magical); }, true},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(table.empty(), s.empty) << s.what;
    // Compared after every step, so a mismatch is reported at the change that caused it.
    EXPECT_EQ(table.empty(), maps_empty()) << s.what;
  }
}

TEST_F(EnhancementsTest, CallbackGetsBothCharactersAndACopy) {
  auto* target = world.createObject("t")->addComponent<FakeCharacter>();
  int calls = 0;
  I_CombatCharacter* seenTarget = nullptr;
  float seenCoeff = 0;
  eCoeffWorked_functionPointer cb;
  cb.add(eCoeffWorked_functionPointer::DelegateType::lambda(
      nullptr, [&](I_CombatCharacter*, I_CombatCharacter* t, const e_coeffs& e) {
        ++calls;
        seenTarget = t;
        seenCoeff = e.coeff_forNegativeChanges;
      }));
  const e_coeffs e(StatName::health, 1, 0.25f, -1, {}, cb);
  // The first character is null here and is passed on as it is; the lambda ignores it and records
  // only the target and the coefficient.
  e.TellOwner_eCoeff_Worked(nullptr, target);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenTarget, target);
  EXPECT_FLOAT_EQ(seenCoeff, 0.25f);
  e_coeffs(StatName::health, 1, 1, -1).TellOwner_eCoeff_Worked(nullptr, target);  // no callback: nothing
}

}  // namespace
}  // namespace hw::test
