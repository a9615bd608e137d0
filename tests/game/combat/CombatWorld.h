// A game world with the test catalogue installed, and makers for test characters and abilities.
#pragma once

#include <gtest/gtest.h>
#include "CharacterDoubles.h"

#include "tests/support/game_world.h"

namespace hw::test {

struct CombatWorld : GameWorld {
  explicit CombatWorld(const std::string& catalogueJson = testCatalogueJson()) : catalogue(catalogueJson) {}
  TestCatalogue catalogue;

  TestCharacter* character(const std::string& name, float health = 100) {
    TestCharacter::startHealth_forNext = health;
    return world.createObject(name)->addComponent<TestCharacter>();
  }
  /// An ability made by hand (not spawned), owned by `owner`.
  template <class A = TestStrike>
  A* ability(Character* owner, float dmg = -30) {
    A* a = world.createObject("ability")->addComponent<A>();
    AbilityInstantiator::fillIn_OWNER_vars_forAbil_instance(*a, owner);
    a->dmg = dmg;
    return a;
  }
  double time() const { return world.clock().time; }
  int64_t clockFrame() const { return world.clock().frameCount; }
};

/// A combat world with a sturdy target and an owner, two frames in (both started).
class TargetAndOwnerTest : public ::testing::Test {
 protected:
  TargetAndOwnerTest() {
    target = w.character("target", 100000);
    owner = w.character("owner");
    w.run(2);
  }
  CombatWorld w;
  TestCharacter* target = nullptr;
  TestCharacter* owner = nullptr;
};

}  // namespace hw::test
