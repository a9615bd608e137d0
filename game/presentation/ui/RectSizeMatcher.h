// RectSizeMatcher: in both layout passes, gives its rectangle the size of a match rectangle, or
// the size an AspectMorpher computes times width_heightCoeff. Skips NaN transforms.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/ui/AspectMorpher.h"

namespace hw {

class RectSizeMatcher : public engine::Component,
                        public engine::ui::LayoutController,
                        public engine::ui::RectSizeListener {
 public:
  engine::Handle<engine::ui::RectTransform> _matchRectTransform;
  engine::Handle<AspectMorpher> _matchAspectMorpher;
  glm::vec2 width_heightCoeff{1, 1};
  engine::Handle<engine::ui::RectTransform> _rectTransform;

  void Resize();
  void setLayoutHorizontal() override { Resize(); }
  void setLayoutVertical() override { Resize(); }
  void onRectTransformDimensionsChange() override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw
