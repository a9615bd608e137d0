// The damage-kind filters pick the given instances whose exact class is listed, in order, and
// answer none (an empty list) when nothing matches, which is what the game's empty sets give.
#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "game/combat/abilities/AbilityFilters.h"

namespace hw::test {
namespace {

class AbilityFiltersTest : public TargetAndOwnerTest {
 protected:
  AbilityClass strike = engine::TypeRegistry::instance().find<TestStrike>();
  AbilityClass ward = engine::TypeRegistry::instance().find<TestWard>();
};

TEST_F(AbilityFiltersTest, PicksInstancesOfListedExactClassesInOrder) {
  TestStrike* s1 = w.ability(owner);
  TestWard* wd = w.ability<TestWard>(owner);
  TestStrike* s2 = w.ability(owner);
  const std::vector<CharacterAbility*> all{s1, nullptr, wd, s2};

  struct Row {
    std::vector<AbilityClass> classes;
    std::vector<CharacterAbility*> expected;
  };
  const Row rows[] = {
      {{}, {}},
      {{strike}, {s1, s2}},  // a subclass instance (the ward) is not of the listed class
      {{ward}, {wd}},
      {{ward, strike}, {s1, wd, s2}},
  };
  for (const Row& r : rows) EXPECT_EQ(AbilityFilters::filterFrom_forThese(r.classes, all), r.expected);
  EXPECT_TRUE(AbilityFilters::filterFrom_forThese({strike}, {}).empty());
}

TEST_F(AbilityFiltersTest, TheGamesDamageKindSetsAreEmptySoBothFiltersAnswerNone) {
  const std::vector<CharacterAbility*> glued{w.ability(owner), w.ability<TestWard>(owner)};
  AbilityFilters filters;
  EXPECT_TRUE(filters.filter_to_BleedDamaging(glued).empty());
  EXPECT_TRUE(filters.filter_to_FireDamaging(glued).empty());
  filters._allFireDamaging = {ward};
  EXPECT_EQ(filters.filter_to_FireDamaging(glued), std::vector<CharacterAbility*>{glued[1]});
  EXPECT_TRUE(filters.filter_to_BleedDamaging(glued).empty());
}

}  // namespace
}  // namespace hw::test
