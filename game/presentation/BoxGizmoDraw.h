// BoxGizmoDraw: editor markers: data kept with the object, drawn only by an editor's scene view, which here is
// the debug drawing (hw::DrawDebugGizmos while debug drawing is on), as outlines.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace hw {

class BoxGizmoDraw : public engine::Component, public IDrawsDebugGizmos {
 public:
  bool _showGizmo = true;
  glm::vec4 _col{1, 0.7f, 0, 0.4f};
  void describeFields(engine::FieldVisitor& v) override;
  /// When shown: a unit cube placed, turned and scaled as the object.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};

}  // namespace hw
