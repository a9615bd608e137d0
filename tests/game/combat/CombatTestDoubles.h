// The world fixture of the combat-number tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/combat/CombatDoubles.h"

namespace hw::test {

class CombatWorld : public ::testing::Test {
 protected:
  template <class T>
  T* make(const char* name = "obj") {
    return world.createObject(name)->addComponent<T>();
  }
  FakeCharacter* character(std::shared_ptr<const CharStatsCurves> curves = identityCurves(),
                           CombatantKind kind = CombatantKind::Monster) {
    auto* c = make<FakeCharacter>("character");
    c->kind = kind;
    c->initStats(std::move(curves));
    return c;
  }
  /// Sets game time (seconds) and starts a new frame number.
  void at(double seconds) {
    world.clock().time = seconds;
    ++world.clock().frameCount;
  }

  engine::World world;
};

}  // namespace hw::test
