/*
 * Presents the end of a run as one coroutine. Play_SceneCompleteText stores the flag and the
 * action, then starts Presntation_crtn, which fills the texts, suspends in waitForTouch and at the
 * end calls the action. The touch callback only raises _touched, which the coroutine polls once a
 * frame. Restart and destruction both take the touch subscription back, because it can still be
 * pending when the sequence is cut short.
 */
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/flow/SceneCompletionManager.h"

namespace hw {

std::string SceneCompletion_AnnounceText::qualityWord(RewardSize size) {
  switch (size) {
    case RewardSize::tiny:
      return "Low";
    case RewardSize::small:
      return "Budding";
    case RewardSize::medium:
      return "Good";
    case RewardSize::large:
      return "Great";
  }
  // Reached only by a value outside the four cases above.
  return "A";
}

void SceneCompletion_AnnounceText::Start_FirstUpdate() {
  // A refused instance keeps _claimed false, so its destruction skips the unregistering and leaves
  // _instance alone.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  Core::register_OnSceneRestart(Callback0(this, &SceneCompletion_AnnounceText::OnSceneRestart));
}

void SceneCompletion_AnnounceText::OnDestroy_callback() {
  // Comes before the _claimed check because Play_SceneCompleteText, and so the touch subscription,
  // does not depend on the claim.
  if (TouchHelper* touches = TouchHelper::instance())
    touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &SceneCompletion_AnnounceText::OnTouched));
  if (!_claimed) return;
  Core::unregister_OnSceneRestart(Callback0(this, &SceneCompletion_AnnounceText::OnSceneRestart));
  if (_instance.get() == this) _instance = {};
}

void SceneCompletion_AnnounceText::OnSceneRestart() {
  stopAllSequences();
  if (TouchHelper* touches = TouchHelper::instance())
    touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &SceneCompletion_AnnounceText::OnTouched));
  _waitingForTouch = false;
  // Dropped without being called: the action belongs to the run that has just been left.
  _onCompleted = nullptr;
  _showing = false;
  setTexts("", "");
  gameObject().setActive(false);  // the box leaves the screen with the run it closed
}

void SceneCompletion_AnnounceText::setTexts(const std::string& difficulty, const std::string& quality) {
  // Stored even when the text handles are empty, so difficultyText() and qualityText() work
  // without widgets.
  _difficulty = difficulty;
  _quality = quality;
  if (engine::ui::Text* t = _difficultyValue_txt.get()) t->setText(difficulty);
  if (engine::ui::Text* t = _QualityValue_txt.get()) t->setText(quality);
}

void SceneCompletion_AnnounceText::Play_SceneCompleteText(bool difficulty_wasIncremented,
                                                          std::function<void()> onCompleted) {
  // OnSceneRestart switches the object off, so each presentation has to switch it on again.
  gameObject().setActive(true);
  _difficulty_wasIncremented = difficulty_wasIncremented;
  _onCompleted = std::move(onCompleted);
  stopAllSequences();
  startSequence(Presntation_crtn());
}

void SceneCompletion_AnnounceText::OnDifficulty_increased_inAnimClip() {
  setTexts(std::to_string(SceneDifficulty::thisSceneDifficulty_0based() + 1), _quality);
}

void SceneCompletion_AnnounceText::OnTouched(const TouchInfoRef& /*touch*/) { _touched = true; }

engine::Sequence SceneCompletion_AnnounceText::waitForTouch() {
  // After the first wait the flag is still true; without this reset the second wait would end at
  // once.
  _touched = false;
  _waitingForTouch = true;
  if (TouchHelper* touches = TouchHelper::instance())
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &SceneCompletion_AnnounceText::OnTouched));
  while (!_touched) co_await engine::NextFrame{};
  _waitingForTouch = false;
}

engine::Sequence SceneCompletion_AnnounceText::Presntation_crtn() {
  _showing = true;
  // Both show the difficulty played: a raised record already holds the new value.
  const int32_t shown = SceneDifficulty::thisSceneDifficulty_0based() + (_difficulty_wasIncremented ? 0 : 1);
  const SceneCompletionManager* judge = SceneCompletionManager::instance();
  // With no manager or no snapshot the size falls back to tiny, which reads "Low".
  const RewardSize size =
      judge && judge->completionSnapshot() ? judge->completionSnapshot()->rewardSize_whenCompleted : RewardSize::tiny;
  // With a stored 0-based difficulty of 4, a raised run shows "4" here and "5" after the increase;
  // a run without a raise shows "5" at once.
  setTexts(std::to_string(shown), qualityWord(size));
  co_await engine::WaitRealtimeSeconds{kCompletedSeconds - 0.5f};
  co_await waitForTouch();
  if (_difficulty_wasIncremented) {
    co_await engine::WaitRealtimeSeconds{kIncreasedEventAt};
    OnDifficulty_increased_inAnimClip();
    // The two waits add up to kIncreasedSeconds: 0.6 s before the new value and 0.9 s after it.
    co_await engine::WaitRealtimeSeconds{kIncreasedSeconds - kIncreasedEventAt};
    co_await waitForTouch();
  }
  std::function<void()> done = std::move(_onCompleted);
  // A moved-from std::function has an unspecified value, so the member is emptied explicitly
  // before the action runs.
  _onCompleted = nullptr;
  if (done) done();
}

void SceneCompletion_AnnounceText::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_difficultyValue_txt", _difficultyValue_txt);
  engine::field(v, "_QualityValue_txt", _QualityValue_txt);
}

}  // namespace hw
