// SphereGizmoDraw: the sphere form of BoxGizmoDraw.
#pragma once

#include "game/presentation/BoxGizmoDraw.h"

namespace hw {

class SphereGizmoDraw : public BoxGizmoDraw {
 public:
  /// When shown: a sphere of radius 1 placed and scaled (largest axis) as the object.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};

}  // namespace hw
