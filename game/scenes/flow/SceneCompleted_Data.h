// The pace of a run, the size of its reward, and the completion snapshot taken when a run of a
// play scene is completed (read by the completion text and the win panel).
#pragma once

#include <cstdint>

namespace hw {

enum class SceneCompleteSpeed : int32_t { Unknown = 0, Slow = 1, Medium = 2, Fast = 3 };
enum class RewardSize : int32_t { tiny = 0, small = 1, medium = 2, large = 3 };

struct SceneCompleted_Data {
  SceneCompleteSpeed speed_whenCompleted = SceneCompleteSpeed::Unknown;
  /// The villager group's registered villagers at completion.
  int32_t villagers_whenCompleted = 0;
  /// The scene's 0-based difficulty the run was played at, taken before any raise.
  int32_t difficulty_whenCompleted = 0;
  RewardSize rewardSize_whenCompleted = RewardSize::tiny;
};

}  // namespace hw
