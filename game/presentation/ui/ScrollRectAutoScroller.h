// ScrollRectAutoScroller: each time its view comes on screen, the scroll view restarts from its
// start (left and top) and scrolls slowly (unscaled time) to its end, where it stays.
#pragma once

#include "engine/ui/controls.h"
#include "game/foundation/SmallValues.h"
#include "game/presentation/ui/UI_OffscreenDetector.h"

namespace hw {

class ScrollRectAutoScroller : public UI_OffscreenDetector {
 public:
  float auto_scroll_speed = 1;
  engine::Handle<engine::ui::ScrollRect> scrollRect;
  bool isShownOnScreen = false;
  bVector2 horiz_vert_scroll{false, true};

  /// Clamps each axis of the normalised position to 0.002..0.998.
  void ClampScrollRectPosition();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
  void OnUpdate() override;
  void OnUpdate_InScreen() override;
  void OnUpdate_OffScreen() override;
};

}  // namespace hw
