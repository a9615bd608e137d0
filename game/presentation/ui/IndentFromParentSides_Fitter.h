// IndentFromParentSides_Fitter: places its rectangle inside the parent's with four insets, each
// in pixels or as a share of a parent dimension (budgeted, and in the layout passes). Under a
// parent that is not a UI rectangle the parent size is (0, 0).
#pragma once

#include "engine/core/fields.h"
#include "engine/ui/layout.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

enum class OffsetValueStrategy {
  value_as_pxl = 0,
  value_as_pcnt_ofOtherDimention = 1,
  value_as_pcnt_ofOwnDimention = 2
};

struct OffsetKind {
  float _value = 0;
  OffsetValueStrategy _strategy = OffsetValueStrategy::value_as_pxl;
  void describeFields(engine::FieldVisitor& v);
};

class IndentFromParentSides_Fitter : public UI_with_OptimizedUpdates, public engine::ui::LayoutController {
 public:
  OffsetKind _left, _right, _up, _down;

  void setLayoutHorizontal() override;
  void setLayoutVertical() override;
  /// The inset of one side; `horizontalSide` for left and right.
  static float inset(const OffsetKind& k, bool horizontalSide, glm::vec2 parentSize);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
};

}  // namespace hw
