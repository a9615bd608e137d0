#include "game/presentation/EffectBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Budget : ::testing::Test {
  test::GameWorld w;
  std::vector<engine::Handle<engine::GameObject>> made;
  engine::GameObject* make() {
    engine::GameObject* go = w.world.createObject("fx " + std::to_string(made.size()));
    made.emplace_back(go);
    return go;
  }
  /// Which of the made objects are alive, as a string of 1s and 0s in the order made.
  std::string aliveOnes() const {
    std::string s;
    for (const auto& h : made) s += h.get() ? '1' : '0';
    return s;
  }
};

// Past the cap the oldest goes at once, in the order they came; an instance that went on its own
// leaves the count when it is the oldest, and one that went in the middle still holds its place.
TEST_F(Budget, PastTheCapTheOldestGoesInTheOrderTheyCame) {
  struct Step {
    char what;  // 'a': admit a new one; 'x': the k-th made goes on its own
    int k;
    const char* alive;  // of every one made, in the order made
    size_t held;
  };
  const Step steps[] = {
      {'a', 0, "1", 1},
      {'a', 0, "11", 2},
      {'a', 0, "111", 3},
      {'a', 0, "0111", 3},  // past the cap: the oldest goes
      {'a', 0, "00111", 3},
      {'x', 2, "00011", 3},    // the oldest held went on its own
      {'a', 0, "000111", 3},   // it leaves the count: nothing else goes
      {'x', 4, "000101", 3},   // one in the middle went on its own
      {'a', 0, "0000011", 3},  // it still holds its place: the oldest goes
      {'a', 0, "00000111", 3},
  };
  EffectBudget budget(3);
  for (const Step& s : steps) {
    if (s.what == 'a') {
      budget.admit(*make());
    } else {
      w.world.destroy(made[size_t(s.k)].get());
    }
    EXPECT_EQ(aliveOnes(), s.alive);
    EXPECT_EQ(budget.held(), s.held) << s.alive;
  }
  w.run(1);
  EXPECT_EQ(budget.alive(), 3u);
  EXPECT_EQ(budget.replaced(), 3u);
}

// A cap raised keeps the order of those held; lowered, it lets the oldest go uncounted (they live
// on); a cap of 0 holds nothing and destroys nothing.
TEST_F(Budget, ACapChangedKeepsTheNewestInTheirOrder) {
  EffectBudget budget(2);
  for (int i = 0; i < 3; ++i) budget.admit(*make());  // the ring has turned: 0 went, 1 2 held
  budget.setCap(4);
  EXPECT_EQ(budget.held(), 2u);
  for (int i = 0; i < 3; ++i) budget.admit(*make());
  EXPECT_EQ(aliveOnes(), "001111") << "1 was the oldest held";
  budget.setCap(2);
  EXPECT_EQ(budget.held(), 2u);
  budget.admit(*make());
  EXPECT_EQ(aliveOnes(), "0011011") << "4 went: 2 and 3 were let go uncounted";
  budget.setCap(0);
  for (int i = 0; i < 5; ++i) budget.admit(*make());
  EXPECT_EQ(aliveOnes(), "001101111111");
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace hw
