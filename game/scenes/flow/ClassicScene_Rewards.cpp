/*
 * Works out what a run earns: elapsed time gives a pace, pace and villagers saved give a reward
 * size, and the difficulty gives the token total for each size. That total is split at random into
 * one to three quantities, and each is paired with a different gem. The scene subclasses supply
 * only a gem list and a table of pace limits; the arithmetic stays in the base classes, which draw
 * from the shared random generator.
 */
#include "game/scenes/flow/ClassicScene_Rewards.h"

#include <algorithm>

#include "engine/core/random.h"
#include "game/foundation/Extensions.h"

namespace hw {

namespace {
/// A uniform whole number from lo to hi, both included.
int32_t drawInclusive(int32_t lo, int32_t hi) { return engine::Random::shared().range(lo, hi + 1); }

/// Column of a difficulty in the per-difficulty tables: 0..3, and 4 for 4 and any other value.
int column(int32_t difficulty) { return difficulty >= 0 && difficulty <= 3 ? difficulty : 4; }
}  // namespace

void ClassicScene_Rewards::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

// Only the holder empties the slot, so a second instance that goes away does not unregister the
// first.
void ClassicScene_Rewards::onDestroyed() {
  if (_instance.get() == this) _instance = {};
}

SceneCompleteSpeed ClassicScene_Rewards::paceFromLimits(float elapsed, glm::vec2 limitsMinutes,
                                                        glm::vec2& fastMedium_sec) {
  // Filled before any return, so the caller gets the limits whatever the pace. Limits of 4.5 and
  // 6.5 minutes become 270 and 390 seconds: 269 is Fast, 270 is Medium and 390 is Slow.
  fastMedium_sec = limitsMinutes * 60.0f;
  if (elapsed < fastMedium_sec.x) return SceneCompleteSpeed::Fast;
  if (elapsed < fastMedium_sec.y) return SceneCompleteSpeed::Medium;
  return SceneCompleteSpeed::Slow;
}

RewardSize ClassicScene_Rewards::getRewardSize_classicScene(SceneCompleteSpeed speed, int32_t numVillagersSaved) {
  // Keeps the index below within 0 to 2. Outside 1 to 3 villagers the pace does not matter;
  // inside, Medium with two saved reads kMedium[1], a medium reward.
  if (numVillagersSaved < 1 || numVillagersSaved > 3) return RewardSize::tiny;
  static constexpr RewardSize kFast[3] = {RewardSize::medium, RewardSize::medium, RewardSize::large};
  static constexpr RewardSize kMedium[3] = {RewardSize::small, RewardSize::medium, RewardSize::large};
  static constexpr RewardSize kSlow[3] = {RewardSize::small, RewardSize::small, RewardSize::medium};
  const int i = numVillagersSaved - 1;
  switch (speed) {
    case SceneCompleteSpeed::Fast:
      return kFast[i];
    case SceneCompleteSpeed::Medium:
      return kMedium[i];
    case SceneCompleteSpeed::Slow:
      return kSlow[i];
    default:
      return RewardSize::tiny;
  }
}

// The total is fixed for difficulties 0 to 2 and drawn above that. With one token the split
// changes nothing, since whatever the draw leaves over goes back to that same token.
std::vector<int32_t> ClassicScene_Rewards::get_numTokens_tinyReward(int32_t sceneDifficulty) const {
  int32_t total = 0;
  switch (column(sceneDifficulty)) {
    case 0:
      total = 3;
      break;
    case 1:
    case 2:
      total = 4;
      break;
    case 3:
      total = drawInclusive(4, 6);
      break;
    default:
      total = drawInclusive(6, 7);
      break;
  }
  return giveQuantities_toTokens(1, total);
}

std::vector<int32_t> ClassicScene_Rewards::get_numTokens_smallReward(int32_t sceneDifficulty) const {
  static constexpr int32_t kTotals[5] = {15, 25, 35, 42, 50};
  return giveQuantities_toTokens(1, kTotals[column(sceneDifficulty)]);
}

// Two tokens share the total: difficulty 2 pays 50 in all, split differently each time. A negative
// difficulty falls in the last column, as 4 does, and pays 90.
std::vector<int32_t> ClassicScene_Rewards::get_numTokens_mediumReward(int32_t sceneDifficulty) const {
  static constexpr int32_t kTotals[5] = {25, 40, 50, 70, 90};
  return giveQuantities_toTokens(2, kTotals[column(sceneDifficulty)]);
}

std::vector<int32_t> ClassicScene_Rewards::get_numTokens_largeReward(int32_t sceneDifficulty) const {
  static constexpr int32_t kTotals[5] = {32, 45, 60, 80, 100};
  return giveQuantities_toTokens(3, kTotals[column(sceneDifficulty)]);
}

// Three tokens of 32: the first draw is 1 to 30, which leaves 1 for each of the others. After
// draws of 20, 5 and 3, the remaining 4 go round one at a time and give 22, 6 and 4.
std::vector<int32_t> ClassicScene_Rewards::giveQuantities_toTokens(int32_t numTokens, int32_t quantityTotal) {
  std::vector<int32_t> quantities;
  if (numTokens < 1) return quantities;
  quantities.reserve(static_cast<size_t>(numTokens));
  int32_t remaining = quantityTotal;
  for (int32_t i = 0; i < numTokens; ++i) {
    // The max keeps the range valid when the total is below the count: 3 tokens of 2 become 1, 1,
    // 1, and the remainder ends at -1, so the loop below is skipped.
    const int32_t q = drawInclusive(1, std::max(1, remaining - (numTokens - 1 - i)));
    quantities.push_back(q);
    remaining -= q;
  }
  for (size_t i = 0; remaining >= 1; i = (i + 1) % quantities.size()) {
    ++quantities[i];
    --remaining;
  }
  return quantities;
}

LootCounts ClassicScene_Rewards::itemToCount(const std::vector<LIE>& gems,
                                             const std::vector<int32_t>& quantities) const {
  LootCounts counts;
  // A copy, because drawn gems are erased to prevent repeats and the scene's own list must stay
  // whole for the next reward.
  std::vector<LIE> left = gems;
  for (int32_t q : quantities) {
    if (left.empty()) break;  // more quantities than gems: the rest has no gem to go with
    // The upper bound is exclusive, so passing the full size lets every remaining gem be drawn.
    const int ix = engine::Random::shared().range(0, static_cast<int>(left.size()));
    counts.emplace_back(left[static_cast<size_t>(ix)], q);
    left.erase(left.begin() + ix);
  }
  return counts;
}

LootCounts ClassicScene_Rewards_withGems::GiveRewards_forCreature(const std::string& /*creatureClass*/) { return {}; }

LootCounts ClassicScene_Rewards_withGems::Give_TinyRewards_sceneDone(int32_t difficulty) {
  return itemToCount(items_ofScene, get_numTokens_tinyReward(difficulty));
}
LootCounts ClassicScene_Rewards_withGems::Give_SmallRewards_sceneDone(int32_t difficulty) {
  return itemToCount(items_ofScene, get_numTokens_smallReward(difficulty));
}
LootCounts ClassicScene_Rewards_withGems::Give_MediumRewards_sceneDone(int32_t difficulty) {
  return itemToCount(items_ofScene, get_numTokens_mediumReward(difficulty));
}
// Three quantities meet the three gems of a scene, so each gem appears exactly once and only the
// amounts vary.
LootCounts ClassicScene_Rewards_withGems::Give_LargeRewards_sceneDone(int32_t difficulty) {
  return itemToCount(items_ofScene, get_numTokens_largeReward(difficulty));
}

SceneCompleteSpeed ClassicScene_Rewards_withGems::getScenePerformance(float elapsedTime_sec, int32_t sceneDifficul,
                                                                      glm::vec2& fastMedium_sec) {
  return paceFromLimits(elapsedTime_sec, limitsTable()[column(sceneDifficul)], fastMedium_sec);
}

ImmuredVault_ClassicSR::ImmuredVault_ClassicSR() {
  items_ofScene = {LIE::OnyxGemstone, LIE::TopazGemstone, LIE::DiamondGemstone};
}
const glm::vec2* ImmuredVault_ClassicSR::limitsTable() const {
  // Five rows are required, because column() yields 0 to 4. Being static, the table outlives the
  // call that returns its pointer. Difficulty 7 uses the last row: 420 and 570 seconds.
  static const glm::vec2 kLimits[5] = {{4.5f, 6.5f}, {5.5f, 7.5f}, {6, 8}, {6.5f, 8.5f}, {7, 9.5f}};
  return kLimits;
}

MushroomGrove_ClassicSR::MushroomGrove_ClassicSR() {
  items_ofScene = {LIE::TopazGemstone, LIE::AmberGemstone, LIE::EmeraldGemstone};
}
const glm::vec2* MushroomGrove_ClassicSR::limitsTable() const {
  // The two limits lie 1.5 minutes apart in every row, so the Medium window lasts 90 seconds at
  // each difficulty.
  static const glm::vec2 kLimits[5] = {{4, 5.5f}, {5, 6.5f}, {6, 7.5f}, {6.5f, 8}, {7, 8.5f}};
  return kLimits;
}

SuspenseFields_ClassicSR::SuspenseFields_ClassicSR() {
  items_ofScene = {LIE::RubyGemstone, LIE::EmeraldGemstone, LIE::AmberGemstone};
}
const glm::vec2* SuspenseFields_ClassicSR::limitsTable() const {
  static const glm::vec2 kLimits[5] = {{4.5f, 6.5f}, {5, 6.5f}, {5.5f, 7}, {5.5f, 7.5f}, {6, 8}};
  return kLimits;
}

}  // namespace hw
