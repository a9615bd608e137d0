// getComponent answers from the object's index of its components by registered class. These tests
// hold it to the plain walk over the component list with a cast (the first live component of the
// class or a subclass), through adds, destroys in the frame and at its end, immediate destroys,
// re-adds, subclasses, several components of one class and components of unregistered classes.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/random.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct IdxBase : Component {};
struct IdxMid : IdxBase {};
struct IdxLeaf : IdxMid {};
struct IdxSide : IdxBase {};
struct IdxOther : Component {};
struct IdxLoose : IdxMid {};  // never registered: only a cast can tell what it is
template <int I>
struct IdxWide : IdxBase {};  // many classes: an index past the slots inside the object

class ComponentIndex : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerCoreTypes();
    TypeRegistry& r = TypeRegistry::instance();
    r.add<IdxBase, Component>("IndexTest.Base", "Tests");
    r.add<IdxMid, IdxBase>("IndexTest.Mid", "Tests");
    r.add<IdxLeaf, IdxMid>("IndexTest.Leaf", "Tests");
    r.add<IdxSide, IdxBase>("IndexTest.Side", "Tests");
    r.add<IdxOther, Component>("IndexTest.Other", "Tests");
    addWide(std::make_integer_sequence<int, kWide>());
  }
  static constexpr int kWide = 24;
  template <int... I>
  static void addWide(std::integer_sequence<int, I...>) {
    (TypeRegistry::instance().add<IdxWide<I>, IdxBase>("IndexTest.Wide" + std::to_string(I), "Tests"), ...);
  }
  template <int... I>
  static std::string wideMismatches(const GameObject& go, std::integer_sequence<int, I...>) {
    return (mismatch<IdxWide<I>>(go, "IdxWide") + ...);
  }
  template <int... I>
  static Component* addWideAt(GameObject& go, int which, std::integer_sequence<int, I...>) {
    Component* made = nullptr;
    ((which == I ? void(made = go.addComponent<IdxWide<I>>()) : void()), ...);
    return made;
  }

  // What getComponent must answer: the first live component that casts to T.
  template <class T>
  static T* walk(const GameObject& go) {
    for (Component* c : go.components())
      if (auto* t = dynamic_cast<T*>(c); t && c->alive()) return t;
    return nullptr;
  }
  template <class T>
  static std::vector<T*> walkAll(const GameObject& go) {
    std::vector<T*> out;
    for (Component* c : go.components())
      if (auto* t = dynamic_cast<T*>(c); t && c->alive()) out.push_back(t);
    return out;
  }
  template <class T>
  static std::string mismatch(const GameObject& go, const char* name) {
    std::string out;
    if (go.getComponent<T>() != walk<T>(go)) out += std::string(" getComponent<") + name + ">";
    if (go.getComponents<T>() != walkAll<T>(go)) out += std::string(" getComponents<") + name + ">";
    return out;
  }
  // Every class of the hierarchy asked on `go`; empty when all answers agree with the walk.
  static std::string mismatches(const GameObject& go) {
    return mismatch<Component>(go, "Component") + mismatch<IdxBase>(go, "Base") + mismatch<IdxMid>(go, "Mid") +
           mismatch<IdxLeaf>(go, "Leaf") + mismatch<IdxSide>(go, "Side") + mismatch<IdxOther>(go, "Other") +
           mismatch<IdxLoose>(go, "Loose");
  }

  World world;
  FixedStepDriver driver{world};
};

TEST_F(ComponentIndex, SeveralOfOneClassGiveTheFirstLiveOneAndAReAddComesLast) {
  GameObject* go = world.createObject("o");
  auto* first = go->addComponent<IdxMid>();
  auto* second = go->addComponent<IdxMid>();
  EXPECT_EQ(go->getComponent<IdxMid>(), first);
  world.destroy(first);
  EXPECT_EQ(go->getComponent<IdxMid>(), second) << "destroyed in this frame, still listed";
  driver.runFrame();
  EXPECT_EQ(go->components().size(), 1u);
  EXPECT_EQ(go->getComponent<IdxMid>(), second) << "removed at the frame's end";
  auto* third = go->addComponent<IdxMid>();
  EXPECT_EQ(go->getComponent<IdxMid>(), second);
  world.destroy(second);
  driver.runFrame();
  EXPECT_EQ(go->getComponent<IdxMid>(), third);
  EXPECT_EQ(go->getComponent<IdxBase>(), third);
  EXPECT_EQ(mismatches(*go), "");
}

TEST_F(ComponentIndex, ABaseClassFindsTheFirstComponentOfAnySubclass) {
  GameObject* go = world.createObject("o");
  auto* other = go->addComponent<IdxOther>();
  auto* side = go->addComponent<IdxSide>();
  auto* leaf = go->addComponent<IdxLeaf>();
  auto* mid = go->addComponent<IdxMid>();
  EXPECT_EQ(go->getComponent<Component>(), other);
  EXPECT_EQ(go->getComponent<IdxBase>(), side);
  EXPECT_EQ(go->getComponent<IdxMid>(), leaf);
  EXPECT_EQ(go->getComponent<IdxLeaf>(), leaf);
  world.destroyImmediate(leaf);  // leaves the list at once: the positions behind it shift
  EXPECT_EQ(go->getComponent<IdxMid>(), mid);
  EXPECT_EQ(go->getComponent<IdxLeaf>(), nullptr);
  EXPECT_EQ(go->getComponent<IdxSide>(), side);
  EXPECT_EQ(go->getComponents<IdxBase>(), (std::vector<IdxBase*>{side, mid}));
  EXPECT_EQ(mismatches(*go), "");
}

TEST_F(ComponentIndex, DestroyingWhileWalkingTheComponentsAnswersLikeTheWalk) {
  GameObject* go = world.createObject("o");
  for (int i = 0; i < 4; ++i) {
    go->addComponent<IdxLeaf>();
    go->addComponent<IdxSide>();
    go->addComponent<IdxOther>();
  }
  const std::vector<Component*> listed(go->components().begin(), go->components().end());
  for (size_t i = 0; i < listed.size(); i += 2) {
    world.destroy(listed[i]);
    EXPECT_EQ(mismatches(*go), "") << "after destroying component " << i;
  }
  driver.runFrame();
  EXPECT_EQ(go->components().size(), 6u);
  EXPECT_EQ(mismatches(*go), "");
  world.destroy(go);
  EXPECT_EQ(go->getComponent<Component>(), nullptr) << "a destroyed object's components read absent";
  EXPECT_EQ(mismatches(*go), "");
}

TEST_F(ComponentIndex, AComponentOfAnUnregisteredClassIsFoundByItsRegisteredBases) {
  GameObject* go = world.createObject("o");
  auto* loose = go->addComponent<IdxLoose>();
  auto* leaf = go->addComponent<IdxLeaf>();
  EXPECT_EQ(go->getComponent<IdxMid>(), loose);
  EXPECT_EQ(go->getComponent<IdxBase>(), loose);
  EXPECT_EQ(go->getComponent<IdxLeaf>(), leaf);
  EXPECT_EQ(go->getComponent<IdxLoose>(), loose);
  world.destroy(loose);
  driver.runFrame();
  EXPECT_EQ(go->getComponent<IdxMid>(), leaf);
  EXPECT_EQ(go->getComponent<IdxLoose>(), nullptr);
  EXPECT_EQ(mismatches(*go), "");
}

// Seeded runs of adds, destroys (in the frame, immediate, the object's own) and frames on a few
// objects, far past the index's first size; after every step each class answers like the walk.
TEST_F(ComponentIndex, RandomAddsAndDestroysAlwaysAnswerLikeTheWalk) {
  Random random(1234);
  std::vector<Handle<GameObject>> objects;
  for (int i = 0; i < 4; ++i) objects.emplace_back(world.createObject("o" + std::to_string(i)));
  int checks = 0;
  for (int step = 0; step < 1500; ++step) {
    Handle<GameObject>& picked = objects[size_t(random.range(0, int(objects.size())))];
    GameObject* go = picked.get();
    if (!go) {
      picked = Handle<GameObject>(world.createObject("again"));
      continue;
    }
    const int what = random.range(0, 100);
    const std::span<Component* const> listed = go->components();
    if (what < 45 || listed.empty()) {
      switch (random.range(0, 6)) {
        case 0: go->addComponent<IdxBase>(); break;
        case 1: go->addComponent<IdxMid>(); break;
        case 2: go->addComponent<IdxLeaf>(); break;
        case 3: go->addComponent<IdxSide>(); break;
        case 4: go->addComponent<IdxOther>(); break;
        default: if (random.range(0, 4) == 0) go->addComponent<IdxLoose>(); break;
      }
    } else if (what < 75) {
      world.destroy(listed[size_t(random.range(0, int(listed.size())))]);
    } else if (what < 88) {
      Component* c = listed[size_t(random.range(0, int(listed.size())))];
      if (c->alive()) world.destroyImmediate(c);
    } else if (what < 99) {
      driver.runFrame();
    } else {
      world.destroy(go);
    }
    for (const Handle<GameObject>& h : objects)
      if (GameObject* g = h.get()) {
        ASSERT_EQ(mismatches(*g), "") << "step " << step;
        ++checks;
      }
  }
  EXPECT_GT(checks, 3000);
}

// Objects with components of up to 24 classes: the index outgrows the slots inside the object
// (and the list its four places), is rebuilt at frame ends, and freed objects' larger tables and
// lists go to the next objects; after every step each class answers like the walk.
TEST_F(ComponentIndex, ManyClassesGrowTheIndexPastTheObjectAndAnswerLikeTheWalk) {
  Random random(77);
  const auto wide = std::make_integer_sequence<int, kWide>();
  std::vector<Handle<GameObject>> objects;
  for (int i = 0; i < 3; ++i) objects.emplace_back(world.createObject("w" + std::to_string(i)));
  int grown = 0;
  for (int step = 0; step < 1200; ++step) {
    Handle<GameObject>& picked = objects[size_t(random.range(0, int(objects.size())))];
    GameObject* go = picked.get();
    if (!go) {
      picked = Handle<GameObject>(world.createObject("again"));
      continue;
    }
    const int what = random.range(0, 100);
    if (what < 60 || go->components().empty()) {
      addWideAt(*go, random.range(0, kWide), wide);
      grown += go->components().size() > 4 ? 1 : 0;
    } else if (what < 80) {
      world.destroy(go->components()[size_t(random.range(0, int(go->components().size())))]);
    } else if (what < 97) {
      driver.runFrame();
    } else {
      world.destroy(go);
    }
    for (const Handle<GameObject>& h : objects)
      if (GameObject* g = h.get()) {
        ASSERT_EQ(mismatches(*g), "") << "step " << step;
        ASSERT_EQ(wideMismatches(*g, wide), "") << "step " << step;
      }
  }
  EXPECT_GT(grown, 300);
}

// Past the positions an index slot holds, components are found by the walk, still the first one.
TEST_F(ComponentIndex, ComponentsPastTheIndexedPositionsAreFoundByTheWalk) {
  GameObject* go = world.createObject("crowded");
  for (int i = 0; i < 0x10000; ++i) go->addComponent<IdxOther>();
  auto* late = go->addComponent<IdxLeaf>();
  auto* later = go->addComponent<IdxMid>();
  EXPECT_EQ(go->getComponent<IdxLeaf>(), late);
  EXPECT_EQ(go->getComponent<IdxMid>(), late);
  EXPECT_EQ(go->getComponent<IdxOther>(), go->components()[0]);
  world.destroy(late);
  EXPECT_EQ(go->getComponent<IdxMid>(), later) << "the first one destroyed this frame: the next";
  driver.runFrame();
  EXPECT_EQ(go->getComponent<IdxMid>(), later);
  EXPECT_EQ(go->getComponent<IdxLeaf>(), nullptr);
  EXPECT_EQ(go->components().size(), 0x10001u);
}

}  // namespace
}  // namespace engine
