/*
 * Works out a minimum size from the reference rectangle and hands it to the layout system one axis
 * at a time. The horizontal pass computes both numbers and stores them, and the vertical pass only
 * reads the stored height, so the horizontal pass has to run first. The animated variant scales
 * the same stored result by its two coefficients.
 */
#include "game/presentation/ui/AspectMorpher.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace hw {

using engine::ui::RectTransform;

RectTransform* AspectMorpher::reference() {
  if (!_myRectTransf) _myRectTransf = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
  // An assigned reference wins; without one the parent rectangle is used. With neither, the result
  // is null and the size counts as 0 x 0.
  if (RectTransform* r = _referenceRectTransform.get()) return r;
  RectTransform* me = _myRectTransf.get();
  return me ? me->parentRect() : nullptr;
}

glm::vec2 AspectMorpher::currReferenceSize() {
  RectTransform* r = reference();
  return r ? r->size() : glm::vec2(0);
}

float AspectMorpher::currReferenceAspect() {
  glm::vec2 s = currReferenceSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

glm::vec2 AspectMorpher::computeCurrent_WidthHeight() {
  glm::vec2 R = currReferenceSize();
  float A = currReferenceAspect();
  glm::vec2 out;
  if (_isMorpherActivated) {
    float amin = _referenceMinMaxAspects.x, amax = _referenceMinMaxAspects.y;
    // k is not clamped, so outside the authored range the shares are extrapolated unless a cap
    // below applies. With aspects 1 to 2, an aspect of 3 gives k = 2, and width shares 0.4 and 0.5
    // then give 0.6.
    float k = amax != amin ? (A - amin) / (amax - amin) : 0.0f;
    glm::vec2 p = (1 - k) * _ourMinHeightWidth_pcnt + k * _ourMaxHeightWidth_pcnt;
    if (A < amin && _stopGrowingYPcnt_beyondWidest) {
      // Height now follows the reference's width. With amin 1, share 0.5 and a 600 x 1000
      // reference it is 0.5 x 600 / 1 = 300, not 500.
      out = {_ourMinHeightWidth_pcnt.x * R.x, _ourMinHeightWidth_pcnt.y * R.x / (amin != 0 ? amin : 1.0f)};
    } else if (A > amax && _stopGrowingXPrcnt_beyondWidest) {
      // Width now follows the reference's height. With amax 2, share 0.5 and a 3000 x 1000
      // reference it is 0.5 x 1000 x 2 = 1000, not 1500.
      out = {_ourMaxHeightWidth_pcnt.x * R.y * amax, _ourMaxHeightWidth_pcnt.y * R.y};
    } else {
      out = {p.x * R.x, p.y * R.y};
    }
    // Copies the reference's size, which is the parent's only when no other reference is assigned.
    if (_overrideAll_and_copyParentWidth) out.x = R.x;
    if (_overrideAll_and_copyParentHeight) out.y = R.y;
  } else {
    // While the morpher is off, an axis that is not copied keeps the minimum it already has.
    out.x = _overrideAll_and_copyParentWidth ? R.x : minWidth_;
    out.y = _overrideAll_and_copyParentHeight ? R.y : minHeight_;
  }
  return out;
}

// The passes write the minimums directly: a rebuild request from inside a pass would loop.
void AspectMorpher::setLayoutHorizontal() {
  _computedWithHeight_recent = computeCurrent_WidthHeight();
  minWidth_ = _computedWithHeight_recent.x;
}

void AspectMorpher::setLayoutVertical() { minHeight_ = _computedWithHeight_recent.y; }

void AspectMorpher::onRectTransformDimensionsChange() {
  if (!_myRectTransf) _myRectTransf = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
  // A change of size outside the passes only asks for a rebuild; the new minimums are computed
  // when the passes run.
  if (RectTransform* me = _myRectTransf.get()) engine::ui::markLayoutForRebuild(*me);
}

void AspectMorpher::describeFields(engine::FieldVisitor& v) {
  LayoutElement::describeFields(v);
  engine::field(v, "_myRectTransf", _myRectTransf);
  engine::field(v, "_referenceRectTransform", _referenceRectTransform);
  engine::field(v, "_referenceMinMaxAspects", _referenceMinMaxAspects);
  engine::field(v, "_ourMinHeightWidth_pcnt", _ourMinHeightWidth_pcnt);
  engine::field(v, "_ourMaxHeightWidth_pcnt", _ourMaxHeightWidth_pcnt);
  engine::field(v, "_stopGrowingXPrcnt_beyondWidest", _stopGrowingXPrcnt_beyondWidest);
  engine::field(v, "_stopGrowingYPcnt_beyondWidest", _stopGrowingYPcnt_beyondWidest);
  engine::field(v, "_overrideAll_and_copyParentWidth", _overrideAll_and_copyParentWidth);
  engine::field(v, "_overrideAll_and_copyParentHeight", _overrideAll_and_copyParentHeight);
  engine::field(v, "_isMorpherActivated", _isMorpherActivated);
}

void AnimatedAspectMorpher::setLayoutHorizontal() {
  AspectMorpher::setLayoutHorizontal();
  minWidth_ = std::max(minWidth_ * _width_zeroToExpected_lerpCoeff, 0.1f);
}

void AnimatedAspectMorpher::setLayoutVertical() {
  // Reads the stored, unscaled height instead of calling the base version, so the coefficient is
  // applied to the computed value.
  minHeight_ = std::max(_computedWithHeight_recent.y * _height_zeroToExpected_lerpCoeff, 0.1f);
}

void AnimatedAspectMorpher::AnimateWidthToCoeff(float width_coeff, float speed) {
  // The tween changes only the coefficient; setLayoutHorizontal turns it into a width.
  engine::tween::TweenRunner::ensure(world()).toFloat(
      this, [this] { return _width_zeroToExpected_lerpCoeff; },
      [this](float c) { _width_zeroToExpected_lerpCoeff = c; }, width_coeff, speed);
}

void AnimatedAspectMorpher::AnimateHeightToCoeff(float height_coeff, float speed) {
  engine::tween::TweenRunner::ensure(world()).toFloat(
      this, [this] { return _height_zeroToExpected_lerpCoeff; },
      [this](float c) { _height_zeroToExpected_lerpCoeff = c; }, height_coeff, speed);
}

void AnimatedAspectMorpher::describeFields(engine::FieldVisitor& v) {
  AspectMorpher::describeFields(v);
  engine::field(v, "_width_zeroToExpected_lerpCoeff", _width_zeroToExpected_lerpCoeff);
  engine::field(v, "_height_zeroToExpected_lerpCoeff", _height_zeroToExpected_lerpCoeff);
}

}  // namespace hw
