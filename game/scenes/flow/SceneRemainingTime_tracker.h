// SceneRemainingTime_tracker: the run timer's pace watch. While a run is open it compares the run
// time every frame with the scene's fast and medium limits (the scene's reward rules), raises an
// event when the pace changes, reports the seconds left for the current pace, and drives the pace
// text's announcements: the opening "Fast:" text, the minute marks, the countdown before the fast
// limit, the opening "Medium:" text and the countdown before the medium limit.
//
// Rules:
// - The watch measures game time and ends when the pace turns Slow, when the completion judge's
//   timer is finished, at SilentStop_Tracking and at an in-place restart.
// - One announcement row is taken a frame, in order. A minute mark whose threshold already holds at
//   the run's first frame is skipped (the opening text names the limit already).
// - The pace seen last survives an in-place restart, so the next run's first frame raises a pace
//   event only when its pace differs.
// The scene's single instance; a second destroys itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/FunctionPointers.h"
#include "game/scenes/flow/SceneCompleted_Data.h"

namespace hw {

class SceneRemainingTime_tracker : public engine::Component {
 public:
  enum class ProgressAnnouncement : int32_t {
    Fast_start = 0,
    Fast_5_min = 1,
    Fast_4_min = 2,
    Fast_3_min = 3,
    Fast_2_min = 4,
    Fast_1_min = 5,
    Fast_countdown = 6,
    Fast_countdown_inProgress = 7,
    Medium_start = 8,
    Medium_countdown = 9,
    Medium_countdown_inProgress = 10,
    Done = 11,  ///< one past the last: nothing more is shown
  };

  ZeroArgFunctionPointer onFastSpeed_Began;
  ZeroArgFunctionPointer onMediumSpeed_Began;
  ZeroArgFunctionPointer onSlowSpeed_Began;
  FloatArgFunctionPointer onRemainingTime_forCurrentSpeed;

  static SceneRemainingTime_tracker* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  /// Opens the watch: the run began now.
  void BeginProgress();
  /// Ends the watch and hides the pace text at once; raises nothing.
  void SilentStop_Tracking();
  void Increment_announceCounter();

  SceneCompleteSpeed recentlyObserved_Performance() const { return _recentlyObserved_Performance; }
  ProgressAnnouncement nextAnnouncement() const { return _an; }
  bool isWatching() const { return static_cast<bool>(_watch) && _watching; }

  /// Minutes of the opening texts: "4.5" when not a whole number of minutes, else "4".
  static std::string minutesText(float seconds);

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnSceneRestarted();
  engine::Sequence watch();
  /// One frame of the watch; false ends it.
  bool watchStep();
  void try_cause_Announcement(float elapsed, glm::vec2 fastMedium);
  void skipMarksHolding(float remaining);
  std::function<void()> countdownEnd();

  static inline engine::Handle<SceneRemainingTime_tracker> _instance;
  bool _claimed = false;
  bool _watching = false;
  bool _firstFrame = false;
  double _startTime = 0;
  SceneCompleteSpeed _recentlyObserved_Performance = SceneCompleteSpeed::Unknown;
  ProgressAnnouncement _an = ProgressAnnouncement::Fast_start;
  engine::SequenceHandle _watch;
};

}  // namespace hw
