// KindsWorld with what the tests of the library abilities (those no kind's rules name) need: a
// spawn with an aimed spot, a probe that sees the abilities glued on a character, and counts of the
// world's active abilities.
#pragma once

#include <cstddef>
#include <string>

#include "game/combat/abilities/AbilityRuntime.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {

struct LibraryWorld : KindsWorld {
  /// The ability spawned from its catalogue row by `owner` at its chest, with an aimed spot.
  CharacterAbility* spawnAimed(Character* owner, const std::string& className, glm::vec3 aimedSpot,
                               Character* target = nullptr) {
    const AbilityInfo* info = AbilityManager::instance()->getAbilInfo_from_className(className);
    EXPECT_NE(info, nullptr) << className;
    if (!info) return nullptr;
    physics.syncTransforms();
    engine::Transform* chest = owner->chestBone_Transf();
    Abil_std_InstantiationArgs args(owner, info, chest ? &chest->gameObject() : &owner->gameObject(), target);
    args._ability_aimedSpot = aimedSpot;
    return owner->gameObject().getComponent<AbilityInstantiator>()->InstantiateAbil(args);
  }

  int active() { return AbilityRuntime::of(world).activeCount(); }

  /// A do-nothing ability glued on `c`, ticking every frame: its last tick saw the others.
  TestStrike* probe(Character* c) {
    TestStrike* p = ability(knight, 0.0f);
    c->GlueAbility(*p, 0.0f, 99999999);
    return p;
  }
  /// How many of the abilities the probe saw are exactly of class M.
  template <class M>
  static size_t seen(const TestStrike* p) {
    size_t n = 0;
    for (const CharacterAbility* a : p->lastOthersList)
      if (isExactly<M>(a)) ++n;
    return n;
  }
};

}  // namespace hw::test
