// SceneCompletion_AnnounceText: the presentation of a completed run: the difficulty played
// (1-based) and a quality word for the reward size, then, when the completion raised the
// difficulty, the raised one. It waits for a touch after each part and then calls the given
// action (the win panel's moment). Real time throughout, so it runs while paused. It stays shown
// until the scene restarts in place. The scene's single instance, claimed on its first update.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/scenes/flow/SceneCompleted_Data.h"

namespace hw {

class SceneCompletion_AnnounceText : public Monobehoover {
 public:
  /// The two presentations' lengths in real seconds, and when the raised one shows the new value.
  static constexpr float kCompletedSeconds = 2.5f;
  static constexpr float kIncreasedSeconds = 1.5f;
  static constexpr float kIncreasedEventAt = 0.6f;

  engine::Handle<engine::ui::Text> _difficultyValue_txt;
  engine::Handle<engine::ui::Text> _QualityValue_txt;

  static SceneCompletion_AnnounceText* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }
  static std::string qualityWord(RewardSize size);

  void Play_SceneCompleteText(bool difficulty_wasIncremented, std::function<void()> onCompleted);
  void OnDifficulty_increased_inAnimClip();

  const std::string& difficultyText() const { return _difficulty; }
  const std::string& qualityText() const { return _quality; }
  bool isShowing() const { return _showing; }
  /// Waiting for the player's touch.
  bool isWaitingForTouch() const { return _waitingForTouch; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void OnSceneRestart();
  engine::Sequence Presntation_crtn();
  engine::Sequence waitForTouch();
  void OnTouched(const TouchInfoRef& touch);
  void setTexts(const std::string& difficulty, const std::string& quality);

  static inline engine::Handle<SceneCompletion_AnnounceText> _instance;
  bool _claimed = false;
  bool _difficulty_wasIncremented = false;
  bool _showing = false;
  bool _touched = false;
  bool _waitingForTouch = false;
  std::function<void()> _onCompleted;
  std::string _difficulty, _quality;
};

}  // namespace hw
