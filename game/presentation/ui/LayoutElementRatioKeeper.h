// LayoutElementRatioKeeper: every frame, a layout element's preferred size follows fixed
// fractions of a viewport rectangle. Nothing while the viewport or the element is missing.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class LayoutElementRatioKeeper : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _viewportRect;
  glm::vec2 _widthHeight_ratio{1, 1};
  bool _ignoreWidth = false;
  bool _ignoreHeight = false;
  engine::Handle<engine::ui::LayoutElement> _layoutElem;

  void setViewportRect(engine::ui::RectTransform* r) { _viewportRect = engine::Handle<engine::ui::RectTransform>(r); }
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw
