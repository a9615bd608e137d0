/*
 * Turns four side insets into a position and size along each axis of the parent rectangle.
 * OnUpdate() runs the same two methods that the layout passes call, so both routes apply the same
 * rule. Each method handles one axis and reads the parent's size afresh, so neither needs the
 * other to have run first.
 */
#include "game/presentation/ui/IndentFromParentSides_Fitter.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/MiscFunctions.h"

namespace hw {

using engine::ui::RectTransform;

void OffsetKind::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_value", _value);
  engine::field(v, "_strategy", _strategy);
}

// The own dimension is the one the side's inset runs along: width for left and right, height for
// up and down. In a 400 x 200 parent, a left value of 0.1 gives 40 as a share of own, 20 as a
// share of other and 0.1 as pixels.
float IndentFromParentSides_Fitter::inset(const OffsetKind& k, bool horizontalSide, glm::vec2 p) {
  switch (k._strategy) {
    case OffsetValueStrategy::value_as_pxl:
      return k._value;
    case OffsetValueStrategy::value_as_pcnt_ofOtherDimention:
      return k._value * (horizontalSide ? p.y : p.x);
    case OffsetValueStrategy::value_as_pcnt_ofOwnDimention:
      return k._value * (horizontalSide ? p.x : p.y);
  }
  return 0;
}

namespace {
glm::vec2 parentSize(const RectTransform& rt) {
  RectTransform* p = rt.parentRect();
  return p ? p->size() : glm::vec2(0);
}
}  // namespace

void IndentFromParentSides_Fitter::setLayoutHorizontal() {
  RectTransform* rt = gameObject().getComponent<RectTransform>();
  if (!rt || MiscFunctions::isTransform_NaN(rt->transform())) return;
  glm::vec2 p = parentSize(*rt);
  float l = inset(_left, true, p), r = inset(_right, true, p);
  rt->setInsetAndSizeFromParentEdge(engine::ui::RectEdge::Left, l, p.x - l - r);
}

void IndentFromParentSides_Fitter::setLayoutVertical() {
  RectTransform* rt = gameObject().getComponent<RectTransform>();
  if (!rt || MiscFunctions::isTransform_NaN(rt->transform())) return;
  glm::vec2 p = parentSize(*rt);
  float u = inset(_up, false, p), d = inset(_down, false, p);
  rt->setInsetAndSizeFromParentEdge(engine::ui::RectEdge::Top, u, p.y - u - d);
}

void IndentFromParentSides_Fitter::OnUpdate() {
  setLayoutHorizontal();
  setLayoutVertical();
}

void IndentFromParentSides_Fitter::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_left", _left);
  engine::field(v, "_right", _right);
  engine::field(v, "_up", _up);
  engine::field(v, "_down", _down);
}

}  // namespace hw
