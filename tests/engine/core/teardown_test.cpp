// Teardown: unloading a scene and destroying many objects in one frame run every destroyed step
// once, free every object, keep the survivors in order, and never touch an object twice.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Counted : Component {
  int* destroyed = nullptr;
  void onDestroyed() override { ++*destroyed; }
};

GameObject* counted(World& w, const char* name, GameObject* parent, int& destroyed) {
  GameObject* go = w.createObject(name, parent);
  go->addComponent<Counted>()->destroyed = &destroyed;
  return go;
}

TEST(Teardown, UnloadingASceneRunsEachDestroyedStepOnceAndFreesEveryObject) {
  int destroyed = 0;  // outlives the world, whose teardown still counts
  World world;
  Scene* field = world.createScene("Field");
  world.setActiveScene(field);
  std::vector<Handle<GameObject>> all;
  for (int i = 0; i < 50; ++i) {
    GameObject* root = counted(world, "root", nullptr, destroyed);
    all.emplace_back(root);
    all.emplace_back(counted(world, "child", root, destroyed));
  }
  world.unloadScene(field);
  EXPECT_EQ(destroyed, 100);
  for (const auto& h : all) EXPECT_EQ(h.get(), nullptr);
}

TEST(Teardown, AnObjectDestroyedEarlierInTheFrameGoesWithItsUnloadedSceneAndOnlyOnce) {
  int destroyed = 0;  // outlives the world, whose teardown still counts
  World world;
  FixedStepDriver driver(world);
  Scene* field = world.createScene("Field");
  world.setActiveScene(field);
  GameObject* root = counted(world, "root", nullptr, destroyed);
  GameObject* child = counted(world, "child", root, destroyed);
  GameObject* other = counted(world, "other", nullptr, destroyed);
  world.destroy(child);
  world.destroy(other);
  world.destroy(root->getComponent<Counted>());
  world.unloadScene(field);
  EXPECT_EQ(destroyed, 3);
  driver.runFrame();  // the end of the frame must not finalise what the unload already freed
  EXPECT_EQ(destroyed, 3);
}

TEST(Teardown, DestroyingManySiblingsInOneFrameKeepsTheOthersInOrder) {
  int destroyed = 0;  // outlives the world, whose teardown still counts
  World world;
  FixedStepDriver driver(world);
  GameObject* parent = world.createObject("parent");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 10; ++i) kids.push_back(counted(world, "kid", parent, destroyed));
  for (size_t i = 0; i < kids.size(); i += 2) world.destroy(kids[i]);
  world.destroy(kids[4]);  // twice: still once
  driver.runFrame();
  EXPECT_EQ(destroyed, 5);
  std::vector<GameObject*> expected;
  for (size_t i = 1; i < kids.size(); i += 2) expected.push_back(kids[i]);
  EXPECT_EQ(std::vector<GameObject*>(parent->children().begin(), parent->children().end()), expected);
}

TEST(Teardown, TimedDestructionsDueTogetherAllGoAndLaterOnesWait) {
  int destroyed = 0;  // outlives the world, whose teardown still counts
  World world;
  FixedStepDriver driver(world);
  std::vector<Handle<GameObject>> soon, later;
  for (int i = 0; i < 20; ++i) {
    GameObject* a = counted(world, "soon", nullptr, destroyed);
    GameObject* b = counted(world, "later", nullptr, destroyed);
    world.destroy(a, 0.01f);
    world.destroy(b, 10.0f);
    soon.emplace_back(a);
    later.emplace_back(b);
  }
  driver.runFrames(3);
  EXPECT_EQ(destroyed, 20);
  for (const auto& h : soon) EXPECT_EQ(h.get(), nullptr);
  for (const auto& h : later) EXPECT_NE(h.get(), nullptr);
}

// Destroys another object from its own destroyed step: a chain of requests made while the end of
// the frame is freeing the earlier ones.
struct DestroysNext : Component {
  int* destroyed = nullptr;
  Handle<GameObject> next;
  void onDestroyed() override {
    ++*destroyed;
    if (GameObject* g = next.get()) world().destroy(g);
  }
};

TEST(Teardown, DestructionsRequestedByDestroyedStepsAcrossManyListsAllGoInTheSameFrame) {
  // Eight parents of five children each. In one frame: two children of every parent, one whole
  // parent, and a chain in which each destroyed last child requests the next parent's.
  // Everything requested goes at that frame's end, each once, and every list keeps its survivors
  // in order (more parents and batch members than the end of frame's lists hold inside them).
  int destroyed = 0;
  World world;
  FixedStepDriver driver(world);
  std::vector<GameObject*> parents;
  std::vector<std::vector<GameObject*>> kids(8);
  for (int p = 0; p < 8; ++p) {
    parents.push_back(world.createObject("parent"));
    for (int k = 0; k < 5; ++k) {
      GameObject* kid = world.createObject("kid", parents.back());
      kid->addComponent<DestroysNext>()->destroyed = &destroyed;
      kids[p].push_back(kid);
    }
  }
  const int chain[] = {0, 1, 2, 3, 4, 6, 7};  // parents[5] goes whole
  for (int i = 0; i + 1 < 7; ++i) kids[chain[i]][4]->getComponent<DestroysNext>()->next = kids[chain[i + 1]][4];
  for (int p = 0; p < 8; ++p) {
    world.destroy(kids[p][1]);
    world.destroy(kids[p][3]);
  }
  world.destroy(kids[0][4]);  // the chain: the others' last children are requested while freeing
  world.destroy(parents[5]);
  Handle<GameObject> gone(parents[5]);
  driver.runFrame();
  // Two of every parent's, seven in the chain, and the other three of parents[5].
  EXPECT_EQ(destroyed, 16 + 7 + 3);
  EXPECT_EQ(gone.get(), nullptr);
  for (int p = 0; p < 8; ++p) {
    if (p == 5) continue;
    const std::vector<GameObject*> left(parents[p]->children().begin(), parents[p]->children().end());
    EXPECT_EQ(left, (std::vector<GameObject*>{kids[p][0], kids[p][2]})) << "parent " << p;
  }
  const int before = destroyed;
  driver.runFrame();
  EXPECT_EQ(destroyed, before) << "nothing was left pending";
}

}  // namespace
}  // namespace engine
