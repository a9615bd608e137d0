// AspectMorpher: a layout element whose minimum width and height are interpolated between two
// authored shares of a reference rectangle by the reference's aspect (width / height), with
// optional caps beyond the authored range. It works inside the layout passes only.
// AnimatedAspectMorpher scales the result by two tweenable coefficients (at least 0.1 is reported).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class AspectMorpher : public engine::ui::LayoutElement,
                      public engine::ui::LayoutController,
                      public engine::ui::RectSizeListener {
 public:
  engine::Handle<engine::ui::RectTransform> _myRectTransf;
  engine::Handle<engine::ui::RectTransform> _referenceRectTransform;
  glm::vec2 _referenceMinMaxAspects{1, 2};
  glm::vec2 _ourMinHeightWidth_pcnt{1, 1};
  glm::vec2 _ourMaxHeightWidth_pcnt{1, 1};
  bool _stopGrowingXPrcnt_beyondWidest = true;
  bool _stopGrowingYPcnt_beyondWidest = false;
  bool _overrideAll_and_copyParentWidth = false;
  bool _overrideAll_and_copyParentHeight = false;
  glm::vec2 _computedWithHeight_recent{0};
  bool _isMorpherActivated = true;

  /// (width, height) for the reference's current size. A reference of no height counts as aspect 1;
  /// equal authored aspects give the min shares.
  glm::vec2 computeCurrent_WidthHeight();
  glm::vec2 currReferenceSize();
  float currReferenceAspect();

  void setLayoutHorizontal() override;
  void setLayoutVertical() override;
  void onRectTransformDimensionsChange() override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  engine::ui::RectTransform* reference();
};

class AnimatedAspectMorpher : public AspectMorpher {
 public:
  float _width_zeroToExpected_lerpCoeff = 1;
  float _height_zeroToExpected_lerpCoeff = 1;

  void AnimateWidthToCoeff(float width_coeff, float speed);
  void AnimateHeightToCoeff(float height_coeff, float speed);
  void setLayoutHorizontal() override;
  void setLayoutVertical() override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
