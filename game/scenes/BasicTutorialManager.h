// BasicTutorialManager's class-wide flags: whether the first-run tutorial waits to start at the next
// scene begin, whether its script is running, and whether it was ever completed (the preference
// "_basicTutorial_v2_completeOnce", 1 = completed; a missing key or any other value is not).
// Both flags start false at every application start and survive scene loads.
#pragma once

namespace hw {

class BasicTutorialManager {
 public:
  static constexpr const char* kCompletedOncePref = "_basicTutorial_v2_completeOnce";

  static bool isWaitingToShowTutorial() { return _isWaitingToShowTutorial; }
  static void isWaitingToShowTutorial(bool waiting) { _isWaitingToShowTutorial = waiting; }
  static void set_waitingToShow_tutorial(bool waiting) { _isWaitingToShowTutorial = waiting; }
  static bool isShowingTutorial() { return _isShowingTutorial; }
  static void isShowingTutorial(bool showing) { _isShowingTutorial = showing; }

  /// True when the preference holds 1; false without a preference store (logged).
  static bool isCompleted_atLeastOnce();
  /// Stores 1 under the preference (logged and skipped without a preference store).
  static void set_CompletedAtLeastOnce();

 private:
  static inline bool _isWaitingToShowTutorial = false;
  static inline bool _isShowingTutorial = false;
};

}  // namespace hw
