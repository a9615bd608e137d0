// UI_OffscreenDetector: base of components that run one step per frame while their rectangle
// overlaps the viewport (or the screen, shrunk by one pixel) and another while it does not.
// Without a camera the rectangles are taken as overlay rectangles (world units are pixels).
#pragma once

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class UI_OffscreenDetector : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _ownRectTransform;
  engine::Handle<engine::ui::RectTransform> _viewport_or_null_if_Screen;
  engine::Handle<engine::Camera> _cam;

  /// Whether the watched rectangle is on screen now.
  bool isOnScreen() const;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
  virtual void OnUpdate();
  virtual void OnUpdate_InScreen() = 0;
  virtual void OnUpdate_OffScreen() = 0;

 private:
  void UpdateThunk() { OnUpdate(); }
};

}  // namespace hw
