// LoadScreenHints_Manager: the hint text of the load screens. A round shows each of the 41 hints
// once (seven of them are listed twice, which doubles their chance) in a random order before the
// list is refilled; the welcome screen's first hint is the forced page-swipe hint. A press on the
// hint's area sinks it a little; the release shows the next hint. Fades are alpha blends of the
// hint's canvas group over fixed real-time spans (the load screens run while the game may be
// paused), so they play the same at any time scale.
// Draws use the game's shared random source (Extensions::PopRandom: an index 0 .. count - 2, the
// last unread hint only when it is the only one left).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/text.h"

namespace hw {

class LoadScreenHints_Manager : public engine::Component,
                                public engine::ui::PointerDownHandler,
                                public engine::ui::PointerUpHandler {
 public:
  static constexpr int kHintCount = 41;
  /// Real seconds of the hint's fade-in and fade-out.
  static constexpr float kFadeSeconds = 0.35f;
  /// The hint's scale while pressed.
  static constexpr float kPressedScale = 0.94f;
  static const std::array<const char*, kHintCount>& allHints();
  static const char* const kFourFingerSwipeHint;

  engine::Handle<engine::ui::Text> _hints_text;
  /// Fades the hint (on the hint's object or a parent); empty: the text's colour alone.
  engine::Handle<engine::ui::CanvasGroup> _hints_group;
  std::string _4fingerSwipe_hint = kFourFingerSwipeHint;
  std::vector<std::string> _loadscreenHints;
  std::vector<std::string> _unread_hints;
  bool _isPressed = false;

  LoadScreenHints_Manager();

  void Begin_ShowingHints(bool forceShow_3FingersSwipeHint);
  void Stop_ShowingHints();
  void Hide_instantly();

  /// The shown hint ("" before the first).
  const std::string& shownHint() const { return _shown; }
  /// The hint's current opacity (0 hidden .. 1 shown).
  float shownAlpha() const { return _alpha; }

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onPointerUp(engine::ui::PointerEventData& e) override;

  void describeFields(engine::FieldVisitor& v) override;

 private:
  void show(std::string hint);
  void showNextUnread();
  void setAlpha(float a);
  void setPressedLook(bool pressed);
  engine::Sequence fade(float to);

  std::string _shown;
  float _alpha = 0;
};

}  // namespace hw
