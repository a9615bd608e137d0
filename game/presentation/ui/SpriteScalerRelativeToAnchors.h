// SpriteScalerRelativeToAnchors: stretches a world sprite on a UI rectangle so that it covers the
// parent rectangle: local scale = parent size / sprite size, the rectangle centred on the parent's
// middle and sized so that, scaled, it covers the parent. Runs in both layout passes, when its own
// rectangle changes size, and when created: once when `_optimize_parentNeverResizes`, else every
// frame from Core's usual group. Its object is moved to the layer "UI".
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class SpriteScalerRelativeToAnchors : public engine::Component,
                                      public engine::ui::LayoutController,
                                      public engine::ui::RectSizeListener {
 public:
  engine::Handle<engine::ui::RectTransform> _myRectTransform;
  engine::Handle<engine::ui::RectTransform> _parentRectTransf;
  engine::Handle<engine::SpriteRenderer> _mySpriteRenderer;
  bool _optimize_parentNeverResizes = false;

  void keepScaleRelativeToParent();
  /// Fetches the parent rectangle (when the parent is one), the sprite and its own rectangle.
  void InitComponentReferences();
  void setLayoutHorizontal() override { keepScaleRelativeToParent(); }
  void setLayoutVertical() override { keepScaleRelativeToParent(); }
  void onRectTransformDimensionsChange() override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void Step() { keepScaleRelativeToParent(); }
  bool registered_ = false;
};

}  // namespace hw
