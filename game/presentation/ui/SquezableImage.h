// SquezableImage: an image drawn as one quad squashed into a trapezoid: one side is scaled by
// _squashCoeff toward the pivot's line, and optionally the opposite side by 1 / _squashCoeff.
// The quad always samples the whole texture. A coefficient of 0 with expansion counts as 1 on
// the opposite side (no division by zero).
#pragma once

#include "engine/ui/graphic.h"

namespace hw {

enum class ImageSquishSide { squish_top = 0, squish_bot = 1, squish_left = 2, squish_right = 3 };

class SquezableImage : public engine::ui::Image {
 public:
  float _squashCoeff = 1;
  ImageSquishSide _sideToSquash = ImageSquishSide::squish_top;
  bool _isExpandOpposititeSide = false;

  void populateMesh(engine::ui::UiMesh& mesh) override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
