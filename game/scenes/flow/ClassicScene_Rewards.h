// ClassicScene_Rewards: a play scene's reward rules: the pace of a run from its time and the
// scene's difficulty, the reward size from the pace and the villagers saved, and the gemstones of
// one loot container. The base holds the rules common to every scene; each scene's subclass gives
// its pace limits and its three gemstones. One per scene: the first claims the class-wide slot, a
// second destroys itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/progression/LootInfo.h"
#include "game/scenes/flow/SceneCompleted_Data.h"

namespace hw {

/// Loot item to quantity, in the order of insertion (the order the win panel shows the tokens).
using LootCounts = std::vector<std::pair<LIE, int32_t>>;

class ClassicScene_Rewards : public engine::Component {
 public:
  static ClassicScene_Rewards* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  /// Kill rewards of a slain creature's class (by its registered type name).
  virtual LootCounts GiveRewards_forCreature(const std::string& creatureClass) = 0;
  virtual LootCounts Give_TinyRewards_sceneDone(int32_t difficulty) = 0;
  virtual LootCounts Give_SmallRewards_sceneDone(int32_t difficulty) = 0;
  virtual LootCounts Give_MediumRewards_sceneDone(int32_t difficulty) = 0;
  virtual LootCounts Give_LargeRewards_sceneDone(int32_t difficulty) = 0;
  /// The pace of a run that has lasted `elapsedTime_sec` at the 0-based difficulty; hands out the
  /// (fast, medium) limits in seconds. Never Unknown.
  virtual SceneCompleteSpeed getScenePerformance(float elapsedTime_sec, int32_t sceneDifficul,
                                                 glm::vec2& fastMedium_sec) = 0;

  static RewardSize getRewardSize_classicScene(SceneCompleteSpeed speed, int32_t numVillagersSaved);
  std::vector<int32_t> get_numTokens_tinyReward(int32_t sceneDifficulty) const;
  std::vector<int32_t> get_numTokens_smallReward(int32_t sceneDifficulty) const;
  std::vector<int32_t> get_numTokens_mediumReward(int32_t sceneDifficulty) const;
  std::vector<int32_t> get_numTokens_largeReward(int32_t sceneDifficulty) const;
  /// A random split of `quantityTotal` into `numTokens` quantities of at least 1 each (adding up
  /// to the total when it is at least the count, else to the count). Draws from the shared
  /// generator. An empty list for a count below 1.
  static std::vector<int32_t> giveQuantities_toTokens(int32_t numTokens, int32_t quantityTotal);
  /// Gives each quantity its own gem, drawn without repeats from `gems` (while gems remain).
  LootCounts itemToCount(const std::vector<LIE>& gems, const std::vector<int32_t>& quantities) const;

  /// The pace of `elapsed` seconds against a (fast, medium) limit pair in minutes; hands out the
  /// limits in seconds. A run of exactly the fast limit is Medium.
  static SceneCompleteSpeed paceFromLimits(float elapsed, glm::vec2 limitsMinutes, glm::vec2& fastMedium_sec);

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static inline engine::Handle<ClassicScene_Rewards> _instance;
};

/// The rules every play scene shares: its gem list and a limits table by difficulty 0..4.
class ClassicScene_Rewards_withGems : public ClassicScene_Rewards {
 public:
  std::vector<LIE> items_ofScene;

  LootCounts GiveRewards_forCreature(const std::string& creatureClass) override;
  LootCounts Give_TinyRewards_sceneDone(int32_t difficulty) override;
  LootCounts Give_SmallRewards_sceneDone(int32_t difficulty) override;
  LootCounts Give_MediumRewards_sceneDone(int32_t difficulty) override;
  LootCounts Give_LargeRewards_sceneDone(int32_t difficulty) override;
  SceneCompleteSpeed getScenePerformance(float elapsedTime_sec, int32_t sceneDifficul,
                                         glm::vec2& fastMedium_sec) override;

 protected:
  /// (fast, medium) limits in minutes at difficulty 0..3, then the one for 4 and any other value.
  virtual const glm::vec2* limitsTable() const = 0;
};

class ImmuredVault_ClassicSR : public ClassicScene_Rewards_withGems {
 public:
  ImmuredVault_ClassicSR();

 protected:
  const glm::vec2* limitsTable() const override;
};

class MushroomGrove_ClassicSR : public ClassicScene_Rewards_withGems {
 public:
  MushroomGrove_ClassicSR();

 protected:
  const glm::vec2* limitsTable() const override;
};

class SuspenseFields_ClassicSR : public ClassicScene_Rewards_withGems {
 public:
  SuspenseFields_ClassicSR();

 protected:
  const glm::vec2* limitsTable() const override;
};

}  // namespace hw
