/*
 * Runs the pace watch as a sequence. BeginProgress() stores the start time and starts watch(),
 * which calls watchStep() once a frame until it returns false. watchStep() gets the pace and both
 * limits from the reward rules, raises the pace events, then passes the elapsed time to
 * try_cause_Announcement(). That method is a small state machine over _an, which moves forward one
 * row at a time and goes back to the first row in OnSceneRestarted().
 */
#include "game/scenes/flow/SceneRemainingTime_tracker.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneProgress_AnnounceText.h"

namespace hw {

using PA = SceneRemainingTime_tracker::ProgressAnnouncement;

void SceneRemainingTime_tracker::onCreated() {
  // A duplicate leaves here with _claimed still false, so its onDestroyed() neither unregisters a
  // callback it never registered nor clears the real instance.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  Core::register_OnSceneRestart(Callback0(this, &SceneRemainingTime_tracker::OnSceneRestarted));
}

void SceneRemainingTime_tracker::onDestroyed() {
  if (!_claimed) return;
  Core::unregister_OnSceneRestart(Callback0(this, &SceneRemainingTime_tracker::OnSceneRestarted));
  if (_instance.get() == this) _instance = {};
}

void SceneRemainingTime_tracker::OnSceneRestarted() {
  stopAllSequences();
  _watching = false;
  // BeginProgress() does not touch _an, so the announcement rows start over here and nowhere else.
  _an = PA::Fast_start;
}

void SceneRemainingTime_tracker::BeginProgress() {
  _startTime = world().clock().time;
  gameObject().setActive(true);
  // Stopping first keeps a second BeginProgress() from leaving two watches that would both advance
  // _an.
  stopAllSequences();
  _watching = true;
  _firstFrame = true;
  _watch = startSequence(watch());
}

void SceneRemainingTime_tracker::SilentStop_Tracking() {
  stopAllSequences();
  // A stopped sequence does not reach the last line of watch(), so the flag has to be cleared by
  // hand.
  _watching = false;
  if (SceneProgress_AnnounceText* text = SceneProgress_AnnounceText::instance()) text->Hide_Silently();
}

void SceneRemainingTime_tracker::Increment_announceCounter() {
  // Relies on the enum values being consecutive in display order; Done is the ceiling, so a late
  // countdown callback cannot step past it.
  if (_an != PA::Done) _an = static_cast<PA>(static_cast<int32_t>(_an) + 1);
}

engine::Sequence SceneRemainingTime_tracker::watch() {
  while (watchStep()) co_await engine::NextFrame{};
  _watching = false;
}

bool SceneRemainingTime_tracker::watchStep() {
  if (SceneCompletionManager* judge = SceneCompletionManager::instance())
    if (judge->timer().isFinished()) return false;
  ClassicScene_Rewards* rules = ClassicScene_Rewards::instance();
  if (!rules) return false;  // a scene without reward rules has no pace to watch
  // The subtraction is done in double and narrowed afterwards, so a long-running clock does not
  // cost precision in the short difference.
  const float elapsed = static_cast<float>(world().clock().time - _startTime);
  glm::vec2 fastMedium{0};
  const SceneCompleteSpeed pace =
      rules->getScenePerformance(elapsed, SceneDifficulty::thisSceneDifficulty_0based(), fastMedium);
  if (pace != _recentlyObserved_Performance) {
    _recentlyObserved_Performance = pace;
    if (pace == SceneCompleteSpeed::Slow) {
      // Slow ends the watch before try_cause_Announcement(), so no text is shown for it.
      onSlowSpeed_Began();
      return false;
    }
    if (pace == SceneCompleteSpeed::Medium) onMediumSpeed_Began();
    if (pace == SceneCompleteSpeed::Fast) onFastSpeed_Began();
  } else if (pace == SceneCompleteSpeed::Slow) {
    // The pace was already Slow when the previous run ended, so this run ends without a second
    // event.
    return false;
  }
  try_cause_Announcement(elapsed, fastMedium);
  // Cleared after the announcement step, which reads it to decide whether minute marks are
  // skipped.
  _firstFrame = false;
  return true;
}

std::string SceneRemainingTime_tracker::minutesText(float seconds) {
  const float minutes = seconds / 60.0f;
  const float whole = std::round(minutes);
  // The tolerance is in minutes, about 0.006 s: 240 s gives "4", while 270 s is 0.5 away from a
  // whole number and gives "4.5".
  if (std::fabs(minutes - whole) < 1e-4f) return std::to_string(static_cast<int64_t>(whole));
  return engine::ui::formatNumber(minutes, "0.0");
}

void SceneRemainingTime_tracker::skipMarksHolding(float remaining) {
  static constexpr float kMarks[5] = {300, 240, 180, 120, 60};
  // The range test comes first because it also keeps the index inside kMarks. With 200 s
  // remaining, the 300 and 240 marks are passed over and _an stops at Fast_3_min, since 200 is
  // above 180.
  while (_an >= PA::Fast_5_min && _an <= PA::Fast_1_min &&
         remaining <= kMarks[static_cast<int32_t>(_an) - static_cast<int32_t>(PA::Fast_5_min)])
    Increment_announceCounter();
}

std::function<void()> SceneRemainingTime_tracker::countdownEnd() {
  // Holds a handle instead of a bare pointer because the countdown may end after the tracker is
  // destroyed.
  return [self = engine::Handle<SceneRemainingTime_tracker>(this)] {
    if (SceneRemainingTime_tracker* t = self.get()) t->Increment_announceCounter();
  };
}

void SceneRemainingTime_tracker::try_cause_Announcement(float elapsed, glm::vec2 fastMedium) {
  const float F = fastMedium.x, M = fastMedium.y;
  if (_recentlyObserved_Performance == SceneCompleteSpeed::Medium) onRemainingTime_forCurrentSpeed(M - elapsed);
  if (_recentlyObserved_Performance == SceneCompleteSpeed::Fast) onRemainingTime_forCurrentSpeed(F - elapsed);

  SceneProgress_AnnounceText* text = SceneProgress_AnnounceText::instance();
  auto show = [text](const char* rank, const std::string& minutes) {
    // With no text object nothing is drawn, but the start and minute rows still advance.
    if (text) text->Animate_DisplayText(rank, minutes);
  };
  const float fastLeft = F - elapsed;
  switch (_an) {
    case PA::Fast_start:
      show("Fast:", minutesText(F) + " Minutes");
      Increment_announceCounter();
      if (_firstFrame) skipMarksHolding(fastLeft);
      break;
    case PA::Fast_5_min:
    case PA::Fast_4_min:
    case PA::Fast_3_min:
    case PA::Fast_2_min: {
      // Fast_3_min has the value 3, so this gives 5 - (3 - 1) = 3 and the row fires at 180 s left.
      const int32_t minutes = 5 - (static_cast<int32_t>(_an) - static_cast<int32_t>(PA::Fast_5_min));
      if (fastLeft <= static_cast<float>(minutes * 60)) {
        show("Fast:", std::to_string(minutes) + " Minutes");
        Increment_announceCounter();
      }
      break;
    }
    case PA::Fast_1_min:
      if (fastLeft <= 60) {
        show("Fast:", "1 Minute");
        Increment_announceCounter();
      }
      break;
    case PA::Fast_countdown:
      if (fastLeft <= 10) {
        if (text) text->Animate_CountDown("Fast:", countdownEnd());
        // Moves to the in-progress row at once so the countdown is not started again next frame;
        // countdownEnd() later moves on to Medium_start.
        Increment_announceCounter();
      }
      break;
    case PA::Medium_start:
      // Shows the length of the medium stretch alone: limits of 300 s and 420 s give "2 Minutes".
      show("Medium:", minutesText(M - F) + " Minutes");
      Increment_announceCounter();
      break;
    case PA::Medium_countdown:
      if (M - elapsed <= 10) {
        if (text) text->Animate_CountDown("Medium:", countdownEnd());
        Increment_announceCounter();
      }
      break;
    default:
      break;  // a countdown in progress, or everything shown
  }
}

}  // namespace hw
