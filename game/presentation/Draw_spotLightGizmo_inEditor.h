// Draw_spotLightGizmo_inEditor: an editor marker that draws a spot light's cone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace engine {
class Light;
}

namespace hw {

class Draw_spotLightGizmo_inEditor : public engine::Component, public IDrawsDebugGizmos {
 public:
  engine::Handle<engine::Light> _light;
  float _gizmoTranspar = 0.2f;
  float _globalTranspar = 1;
  void describeFields(engine::FieldVisitor& v) override;
  /// With a light (the object's own when none is set): its cone as lines in the light's colour
  /// with alpha _gizmoTranspar x _globalTranspar, from the object along its forward axis to the
  /// light's range, w = range x tan(spot angle / 2) wide.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};

}  // namespace hw
