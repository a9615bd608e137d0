// Destroyed children stop counting among their parent's children when their destruction is requested.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Takes a snapshot of the raw list, which can still hold children that childCount no longer
// counts.
std::vector<GameObject*> childrenOf(const GameObject* g) { return {g->children().begin(), g->children().end()}; }

// Reports through a pointer to the test's own variable, because the component is gone by the time
// the test looks. The pointer must be set before the destruction, as onDestroyed writes through it
// unchecked.
struct SeesParent : Component {
  GameObject** parentAtDestroy = nullptr;
  void onDestroyed() override { *parentAtDestroy = gameObject().parent(); }
};

class DestroyedChildren : public ::testing::Test {
 protected:
  DestroyedChildren() {
    parent = world.createObject("list");
    for (int i = 0; i < 3; ++i) old.push_back(world.createObject("old " + std::to_string(i), parent));
  }
  World world;
  // Built from world, so it has to be declared after it.
  FixedStepDriver driver{world};
  GameObject* parent = nullptr;
  std::vector<GameObject*> old;
};

TEST_F(DestroyedChildren, NewChildrenAreIndexedFromZeroInTheSameFrame) {
  // Loops over a copy, so whatever destroy does to the parent's list cannot disturb the iteration.
  for (GameObject* c : childrenOf(parent)) world.destroy(c);
  EXPECT_EQ(parent->childCount(), 0);
  GameObject* a = world.createObject("new 0", parent);
  GameObject* b = world.createObject("new 1", parent);
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_EQ(parent->child(0), a);
  EXPECT_EQ(parent->child(1), b);
  // Counting the three dying children would make this 4.
  EXPECT_EQ(b->siblingIndex(), 1);
  driver.runFrame();
  EXPECT_EQ(childrenOf(parent), (std::vector<GameObject*>{a, b}));
}

TEST_F(DestroyedChildren, TheOthersKeepTheirOrder) {
  world.destroy(old[1]);
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_EQ(parent->child(1), old[2]);
  // An index past the living children gives null, even though the raw list still has three
  // entries.
  EXPECT_EQ(parent->child(2), nullptr);
  EXPECT_EQ(old[2]->siblingIndex(), 1);
  EXPECT_EQ(parent->children().size(), 3u);  // the raw list keeps it until the end of the frame
  EXPECT_FALSE(parent->children()[1]->alive());
  driver.runFrame();
  EXPECT_EQ(childrenOf(parent), (std::vector<GameObject*>{old[0], old[2]}));
}

TEST_F(DestroyedChildren, TheDyingChildKeepsItsParentUntilFreed) {
  GameObject* seen = nullptr;
  old[0]->addComponent<SeesParent>()->parentAtDestroy = &seen;
  world.destroy(old[0]);
  EXPECT_EQ(old[0]->parent(), parent);
  driver.runFrame();
  EXPECT_EQ(seen, parent);
  EXPECT_EQ(parent->childCount(), 2);
}

TEST_F(DestroyedChildren, ATimedDestructionLeavesTheListWhenItFallsDue) {
  // A handle can be asked after the object is freed, when the raw pointer in old[0] must not be
  // followed.
  Handle<GameObject> h(old[0]);
  world.destroy(old[0], 0.05f);
  driver.runFrame();
  EXPECT_EQ(parent->childCount(), 3);
  // The delay has to outlast the first frame and run out within these five more.
  for (int i = 0; i < 5; ++i) driver.runFrame();
  EXPECT_FALSE(h.get());
  EXPECT_EQ(parent->childCount(), 2);
}

// old[0] is doomed twice, by its own request and through its parent.
TEST_F(DestroyedChildren, DestroyingTheParentToo) {
  std::vector<Handle<GameObject>> all{parent, old[0], old[1], old[2]};
  world.destroy(old[0]);
  world.destroy(parent);
  driver.runFrame();  // each freed once (the sanitizer run checks the memory)
  for (const auto& h : all) EXPECT_FALSE(h.get());
}

}  // namespace
}  // namespace engine
