// The reward rules: pace limits per scene and difficulty, the reward-size table, the token
// quantities and their random split, and the text formats of the run timer's signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>

#include "engine/core/random.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/Countdown_Text3D_ThickMesh.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"

namespace hw {
namespace {

using Pace = SceneCompleteSpeed;

// One row gives the elapsed seconds and the pace expected for them, with the two limits that apply
// at that difficulty.
struct PaceCase {
  const char* scene;
  int32_t difficulty;
  float elapsed;
  Pace pace;
  float fast, medium;  // seconds
};

// Names other than the two tested here get the Suspense Fields rules, so rows for a further scene
// need their own branch first.
std::unique_ptr<ClassicScene_Rewards_withGems> rulesOf(const std::string& scene) {
  if (scene == "Immured Vault") return std::make_unique<ImmuredVault_ClassicSR>();
  if (scene == "Mushroom Grove") return std::make_unique<MushroomGrove_ClassicSR>();
  return std::make_unique<SuspenseFields_ClassicSR>();
}

TEST(ScenePace, LimitsByDifficultyWithTheExactLimitCountingAsTheSlowerPace) {
  // Rows sit on both sides of a limit: at difficulty 0 in Suspense Fields 269.9 s is Fast, 270 is
  // already Medium and 390 is Slow. Difficulties -1 and 7 lie outside the table and both expect
  // 360 and 480, the same limits as difficulty 4.
  const PaceCase cases[] = {
      {"Suspense Fields", 0, 0, Pace::Fast, 270, 390},
      {"Suspense Fields", 0, 269.9f, Pace::Fast, 270, 390},
      {"Suspense Fields", 0, 270, Pace::Medium, 270, 390},
      {"Suspense Fields", 0, 389.9f, Pace::Medium, 270, 390},
      {"Suspense Fields", 0, 390, Pace::Slow, 270, 390},
      {"Suspense Fields", 1, 299, Pace::Fast, 300, 390},
      {"Suspense Fields", 2, 330, Pace::Medium, 330, 420},
      {"Suspense Fields", 3, 449, Pace::Medium, 330, 450},
      {"Suspense Fields", 4, 359, Pace::Fast, 360, 480},
      {"Suspense Fields", -1, 360, Pace::Medium, 360, 480},  // missing from the record: the last column
      {"Suspense Fields", 7, 480, Pace::Slow, 360, 480},
      {"Mushroom Grove", 0, 240, Pace::Medium, 240, 330},
      {"Mushroom Grove", 4, 509, Pace::Medium, 420, 510},
      {"Immured Vault", 0, 269, Pace::Fast, 270, 390},
      {"Immured Vault", 2, 360, Pace::Medium, 360, 480},
      {"Immured Vault", 4, 570, Pace::Slow, 420, 570},
  };
  for (const PaceCase& c : cases) {
    auto rules = rulesOf(c.scene);
    // Filled by the call below, x with the fast limit and y with the medium one; starting from
    // zero, a limit left unset fails the comparison.
    glm::vec2 limits{0};
    EXPECT_EQ(rules->getScenePerformance(c.elapsed, c.difficulty, limits), c.pace)
        << c.scene << " d=" << c.difficulty << " t=" << c.elapsed;
    EXPECT_FLOAT_EQ(limits.x, c.fast) << c.scene << " d=" << c.difficulty;
    EXPECT_FLOAT_EQ(limits.y, c.medium) << c.scene << " d=" << c.difficulty;
  }
}

TEST(SceneRewardSize, ByPaceAndVillagersSaved) {
  struct Row {
    Pace pace;
    // The index is the number of villagers saved. Four is past the largest rewarded count and
    // falls back to tiny, even at a fast pace.
    RewardSize bySaved[5];  // 0, 1, 2, 3, 4 villagers
  };
  const Row rows[] = {
      {Pace::Fast, {RewardSize::tiny, RewardSize::medium, RewardSize::medium, RewardSize::large, RewardSize::tiny}},
      {Pace::Medium, {RewardSize::tiny, RewardSize::small, RewardSize::medium, RewardSize::large, RewardSize::tiny}},
      {Pace::Slow, {RewardSize::tiny, RewardSize::small, RewardSize::small, RewardSize::medium, RewardSize::tiny}},
      {Pace::Unknown, {RewardSize::tiny, RewardSize::tiny, RewardSize::tiny, RewardSize::tiny, RewardSize::tiny}},
  };
  for (const Row& r : rows)
    for (int v = 0; v < 5; ++v)
      EXPECT_EQ(ClassicScene_Rewards::getRewardSize_classicScene(r.pace, v), r.bySaved[v])
          << "pace " << static_cast<int>(r.pace) << " villagers " << v;
  // A negative count cannot index the rows above, so it is checked by itself.
  EXPECT_EQ(ClassicScene_Rewards::getRewardSize_classicScene(Pace::Fast, -1), RewardSize::tiny);
}

// The split is random, so the test checks what must hold for any draw, not particular values.
TEST(SceneTokenSplit, EveryTokenGetsAtLeastOneAndTheTotalIsKeptOverManySeeds) {
  for (uint64_t seed = 0; seed < 300; ++seed) {
    engine::Random::shared().seed(seed);
    for (int32_t n = 1; n <= 4; ++n)
      for (int32_t total : {0, 1, 2, 3, 5, 15, 32, 100}) {
        const std::vector<int32_t> q = ClassicScene_Rewards::giveQuantities_toTokens(n, total);
        ASSERT_EQ(q.size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::all_of(q.begin(), q.end(), [](int32_t x) { return x >= 1; }));
        // A total smaller than the token count is raised to it, since each token needs at least
        // one: 4 tokens sharing 2 give a sum of 4.
        EXPECT_EQ(std::accumulate(q.begin(), q.end(), 0), std::max(total, n)) << "n=" << n << " total=" << total;
      }
  }
  // These results leave nothing to chance and need no seed: two tokens take one each, a single
  // token takes everything, and no tokens give an empty list whatever the total.
  EXPECT_EQ(ClassicScene_Rewards::giveQuantities_toTokens(2, 1), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(ClassicScene_Rewards::giveQuantities_toTokens(1, 42), (std::vector<int32_t>{42}));
  EXPECT_TRUE(ClassicScene_Rewards::giveQuantities_toTokens(0, 10).empty());
}

TEST(SceneTokenSplit, ASeedGivesTheSameSplitAgain) {
  engine::Random::shared().seed(77);
  const auto a = ClassicScene_Rewards::giveQuantities_toTokens(3, 100);
  // The shared generator has moved on after the first split, so it is seeded again directly before
  // the second; a draw in between would change the result.
  engine::Random::shared().seed(77);
  EXPECT_EQ(ClassicScene_Rewards::giveQuantities_toTokens(3, 100), a);
}

TEST(SceneContainerRewards, SizesAndGemsOfOneContainer) {
  SuspenseFields_ClassicSR rules;
  // A set makes the membership check below simple: a container may only hold gems listed for its
  // scene.
  const std::set<LIE> gems(rules.items_ofScene.begin(), rules.items_ofScene.end());
  for (uint64_t seed = 0; seed < 100; ++seed) {
    engine::Random::shared().seed(seed);
    const LootCounts tiny0 = rules.Give_TinyRewards_sceneDone(0);
    ASSERT_EQ(tiny0.size(), 1u);
    EXPECT_EQ(tiny0[0].second, 3);
    EXPECT_EQ(rules.Give_TinyRewards_sceneDone(2)[0].second, 4);
    // Kept in a variable because another call would draw again, and both bounds must judge the
    // same number. Difficulties 0 and 2 give fixed amounts, 3 gives a range.
    const int32_t tiny3 = rules.Give_TinyRewards_sceneDone(3)[0].second;
    EXPECT_TRUE(tiny3 >= 4 && tiny3 <= 6) << tiny3;
    // -3 stands for a difficulty without its own case, which gives 6 or 7.
    const int32_t tinyOther = rules.Give_TinyRewards_sceneDone(-3)[0].second;
    EXPECT_TRUE(tinyOther >= 6 && tinyOther <= 7) << tinyOther;
    EXPECT_EQ(rules.Give_SmallRewards_sceneDone(1)[0].second, 25);

    const LootCounts large = rules.Give_LargeRewards_sceneDone(4);
    ASSERT_EQ(large.size(), 3u);
    // A repeated gem would leave the set smaller than three, so its size proves the gems differ,
    // while the sum shows that the split kept the full 100.
    std::set<LIE> seen;
    int32_t sum = 0;
    for (auto [gem, count] : large) {
      EXPECT_TRUE(gems.count(gem)) << static_cast<int>(gem);
      EXPECT_GE(count, 1);
      seen.insert(gem);
      sum += count;
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(sum, 100);
    const LootCounts medium = rules.Give_MediumRewards_sceneDone(2);
    ASSERT_EQ(medium.size(), 2u);
    // Two gems need no set; comparing them directly is enough.
    EXPECT_NE(medium[0].first, medium[1].first);
    EXPECT_EQ(medium[0].second + medium[1].second, 50);
  }
  EXPECT_TRUE(rules.GiveRewards_forCreature("Skeleton").empty());
}

TEST(SceneSigns, CountdownTextFormat) {
  const std::pair<float, const char*> cases[] = {{65.2f, "1:06"}, {59.5f, "1:00"}, {9.9f, "10"}, {0, "0"},
                                                 {60, "1:00"},    {125, "2:05"},   {0.2f, "1"},  {-2, "0"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(Countdown_Text3D_ThickMesh::formatRemaining(seconds), text) << seconds;
}

// Seconds are divided by 60 and a whole result drops its decimal: 270 gives 4.5, while 240 gives 4
// and not 4.0.
TEST(SceneSigns, MinutesOfTheOpeningTexts) {
  const std::pair<float, const char*> cases[] = {{270, "4.5"}, {240, "4"}, {90, "1.5"}, {420, "7"}, {30, "0.5"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(SceneRemainingTime_tracker::minutesText(seconds), text) << seconds;
}

}  // namespace
}  // namespace hw
