// SceneProgress_AnnounceText: the HUD's pace text. It shows one announcement at a time (the pace
// word and a minutes text, for a fixed real-time span), or the ten-step countdown before a pace
// limit, whose end calls the given action. It plays in real time, so it runs while paused.
// The scene's single instance, claimed on its first update; a second destroys itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class SceneProgress_AnnounceText : public Monobehoover {
 public:
  /// How long one announcement stays up, in real seconds (the show clip's length).
  static constexpr float kShowSeconds = 2.5f;
  /// The countdown steps once a second from 10 to 1 and ends a second after "1".
  static constexpr float kCountdownStepSeconds = 1.0f;
  static constexpr int32_t kCountdownFrom = 10;

  engine::Handle<engine::ui::Text> _rank_announceText;
  engine::Handle<engine::ui::Text> _minutes_announceText;

  static SceneProgress_AnnounceText* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void Animate_DisplayText(const std::string& rankTxt, const std::string& minutesTxt);
  void Animate_CountDown(const std::string& rankTxt, std::function<void()> onComplete);
  void OnEvent_CountdownAnim();
  void Hide_Silently();
  void StopAnyCountdown();

  const std::string& rankText() const { return _rank; }
  const std::string& minutesText() const { return _minutes; }
  /// An announcement or a countdown is up.
  bool isShowing() const { return _showing; }
  int32_t countdownIx() const { return _countdownIx; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void OnSceneRestart() { Hide_Silently(); }
  void setTexts(const std::string& rank, const std::string& minutes);
  void setShowing(bool on);
  engine::Sequence showFor(float seconds);
  engine::Sequence countdown();

  static inline engine::Handle<SceneProgress_AnnounceText> _instance;
  bool _claimed = false;
  bool _showing = false;
  int32_t _countdownIx = kCountdownFrom;
  std::string _rank, _minutes;
  std::function<void()> _onCountdownComplete;
  engine::SequenceHandle _clip;
};

}  // namespace hw
