// The small id set an ability keeps its finished targets in: set rules across the in-place part
// and the list behind it.
#include "game/combat/abilities/ObjectIdSmallSet.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace hw::test {
namespace {

engine::ObjectId id(uint32_t index, uint32_t generation = 1) { return engine::ObjectId{index, generation}; }

// Against a plain list with the same rules, through a script of operations that crosses the
// in-place part both ways.
TEST(ObjectIdSmallSet, FollowsSetRulesAcrossTheInPlacePart) {
  ObjectIdSmallSet s;
  std::vector<engine::ObjectId> model;
  auto holds = [&](engine::ObjectId x) { return std::find(model.begin(), model.end(), x) != model.end(); };
  struct Op {
    char what;  // 'i' insert, 'e' erase, 'c' clear
    uint32_t index, generation;
  };
  std::vector<Op> ops;
  for (uint32_t i = 1; i <= 12; ++i) ops.push_back({'i', i, 1});
  ops.push_back({'i', 3, 1});   // already held
  ops.push_back({'i', 3, 2});   // same slot, another generation: another id
  ops.push_back({'e', 2, 1});   // in place, with the list behind it
  ops.push_back({'e', 11, 1});  // in the list
  ops.push_back({'e', 99, 1});  // not held
  ops.push_back({'i', 2, 1});
  for (uint32_t i = 1; i <= 6; ++i) ops.push_back({'e', i, 1});
  ops.push_back({'c', 0, 0});
  for (uint32_t i = 20; i <= 30; ++i) ops.push_back({'i', i, 7});
  int step = 0;
  for (const Op& op : ops) {
    ++step;
    const engine::ObjectId x = id(op.index, op.generation);
    if (op.what == 'i') {
      EXPECT_EQ(s.insert(x), !holds(x)) << step;
      if (!holds(x)) model.push_back(x);
    } else if (op.what == 'e') {
      EXPECT_EQ(s.erase(x), holds(x) ? 1u : 0u) << step;
      std::erase(model, x);
    } else {
      s.clear();
      model.clear();
    }
    ASSERT_EQ(s.size(), model.size()) << step;
    EXPECT_EQ(s.empty(), model.empty()) << step;
    for (uint32_t i = 0; i <= 32; ++i)
      for (uint32_t g : {1u, 2u, 7u}) EXPECT_EQ(s.count(id(i, g)), holds(id(i, g)) ? 1u : 0u) << step;
  }
}

TEST(ObjectIdSmallSet, TheNoneIdIsAnIdLikeAnyOther) {
  ObjectIdSmallSet s;
  EXPECT_FALSE(s.contains(engine::ObjectId{}));
  EXPECT_TRUE(s.insert(engine::ObjectId{}));
  EXPECT_TRUE(s.contains(engine::ObjectId{}));
  EXPECT_FALSE(s.contains(id(0, 1)));
}

}  // namespace
}  // namespace hw::test
