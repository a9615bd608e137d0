/*
 * Follows the copies of a GameObject_Cache from the pool's first update, through the stack they
 * are handed out from, to the point where the stack is empty and the oldest copy still out is
 * taken back. The fixture registers a template and sets size and prefab name before running
 * frames, because the copies are made during those frames. LeafPool records the hook calls, so
 * their order can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "game/foundation/GameObject_Cache.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct LeafPool : GameObject_Cache {
  std::vector<std::string> hooks;
  void onCreateFromCache(engine::GameObject* go) override { hooks.push_back(std::string("reset ").append(go->name())); }
  void OnActiveObj_ReUsed_Prematurely(engine::GameObject* go) override {
    hooks.push_back(std::string("forget ").append(go->name()));
  }
};

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::content::ContentReport report;
    engine::content::Template::remember(engine::content::Template::fromText(
        "Pool Leaf", R"({"format": "hearthward.template", "version": 1, "root": {"name": "Leaf"}})", report));
    pool = w.world.createObject("pool")->addComponent<LeafPool>();
    pool->_goCacheSize = 2;
    pool->_prefab.name = "Pool Leaf";
    w.run(2);  // the pool's first update makes the copies, A then B
  }
  // The copy made first (A) has the older id.
  static bool madeBefore(engine::GameObject* x, engine::GameObject* y) { return x->id().index < y->id().index; }
  test::GameWorld w;
  LeafPool* pool = nullptr;
};

TEST_F(Pool, HandsOutFromTheStackThenTakesBackTheOldest) {
  EXPECT_EQ(pool->cachedCount(), 2u);
  // The stack holds A below B, so B leaves first and is also the oldest copy out when the third
  // request comes.
  engine::GameObject* b = pool->createFromCache();
  engine::GameObject* a = pool->createFromCache();
  EXPECT_TRUE(madeBefore(a, b)) << "the copy made last is on top of the stack";
  EXPECT_TRUE(pool->hooks.empty()) << "handing out from the stack calls no hook";
  // Both copies come from one template, so the new name is what identifies B in the hook log.
  b->setName("B");
  engine::GameObject* again = pool->createFromCache();
  EXPECT_EQ(again, b);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(pool->hooks, (std::vector<std::string>{"forget B", "reset B"}));
  ASSERT_EQ(pool->activeCopies().size(), 2u);
  // The list runs from newest to oldest: B was handed out again after A and therefore stands
  // first.
  EXPECT_EQ(pool->activeCopies()[0].get(), b);
  EXPECT_EQ(pool->activeCopies()[1].get(), a);
}

TEST_F(Pool, AReturnedCopyIsTheNextHandedOut) {
  engine::GameObject* b = pool->createFromCache();
  engine::GameObject* a = pool->createFromCache();
  pool->ReturnToCache(b);
  EXPECT_FALSE(b->activeSelf());
  // A is the oldest copy still out, so receiving B shows that it came from the stack and was not
  // taken back from use.
  EXPECT_EQ(pool->createFromCache(), b);
  (void)a;
}

TEST_F(Pool, AnEmptyPoolYieldsNothing) {
  auto* empty = w.world.createObject("empty")->addComponent<LeafPool>();
  empty->_goCacheSize = 0;
  w.run(2);
  // With neither stacked nor active copies there is nothing to take back, and callers get null.
  EXPECT_EQ(empty->createFromCache(), nullptr);
}

}  // namespace
}  // namespace hw
