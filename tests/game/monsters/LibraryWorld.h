// KindsWorld with what the tests of the library abilities (those no kind's rules name) need: a
// spawn with an aimed spot, a probe that sees the abilities glued on a character, and counts of the
// world's active abilities.
#pragma once

#include <cstddef>
#include <string>

#include "engine/content/object_tree.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {

/// A character that stays through an in-place restart (as the knight does), so that what an ability
/// left on it can be read after one.
template <class C>
class StaysOnRestart : public C {
 protected:
  void OnSceneRestart() override {}
};

struct LibraryWorld : KindsWorld {
  /// A villager that stays through a restart.
  TestCharacter* stayingVillager(glm::vec3 pos, float health = 100) {
    TestCharacter::startHealth_forNext = health;
    TestCharacter* v = world.createObject("villager")->addComponent<StaysOnRestart<TestCharacter>>();
    v->transform().setPosition(pos);
    dress(*v, "Villager");
    return v;
  }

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

  /// An instance of the ability's template with some of its template values changed first (as a
  /// content author's template would), owned by `owner` and made ready.
  template <class A, class Tune>
  A* madeFrom(const char* templateName, Character* owner, Tune tune, Character* target = nullptr) {
    const engine::content::Template* t = engine::content::Template::find(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    if (!t) return nullptr;
    engine::GameObject* go = t->instantiate(world);
    A* a = go->getComponent<A>();
    EXPECT_NE(a, nullptr) << templateName;
    if (!a) return nullptr;
    tune(*a);
    AbilityInstantiator::fillIn_OWNER_vars_forAbil_instance(*a, owner);
    if (engine::Transform* chest = owner ? owner->chestBone_Transf() : nullptr) {
      a->cdata()._ability_pivot = &chest->gameObject();
      go->transform().setPosition(chest->position());
    }
    a->cdata()._targetAtBirthTime = target;
    physics.syncTransforms();
    a->OnAbility_Ready();
    return a;
  }

  /// Active abilities of the world, the test strikes of changeHealth left out (classes each once).
  int active() {
    int n = 0;
    for (AbilityClass c : AbilityRuntime::of(world).get_currentlyActiveAbilities_copy())
      if (c && c->name != "TestStrike") ++n;
    return n;
  }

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
