/*
 * Draws a wireframe cone from the light's range and angle, using the transform of this component's
 * object even when the light is set from elsewhere. Nothing is drawn while the component is
 * inactive or has no light.
 */
#include "game/presentation/Draw_spotLightGizmo_inEditor.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace hw {

void Draw_spotLightGizmo_inEditor::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_light", _light);
  engine::field(v, "_gizmoTranspar", _gizmoTranspar);
  engine::field(v, "_globalTranspar", _globalTranspar);
}

void Draw_spotLightGizmo_inEditor::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!isActiveAndEnabled()) return;
  const engine::Light* light = _light ? _light.get() : gameObject().getComponent<engine::Light>();
  if (!light) return;
  const float range = light->range;
  // The factor turns degrees into radians, and half the angle gives the rim radius: range 10 at 90
  // degrees gives 10.
  const float w = range * std::tan(light->spotAngle * 0.017453292f * 0.5f);
  const engine::Transform& t = transform();
  glm::vec4 color = light->color;
  color.a = _gizmoTranspar * _globalTranspar;
  const glm::vec3 apex = t.position();
  const glm::vec3 fwd = t.transformDirection({0, 0, 1}), right = t.transformDirection({1, 0, 0}),
                  up = t.transformDirection({0, 1, 0});
  constexpr int kSides = 16;
  glm::vec3 prev{0};
  // Runs one step past the last side to close the ring; step 0 only sets the first point.
  for (int i = 0; i <= kSides; ++i) {
    const float a = static_cast<float>(i) / kSides * 6.2831853f;
    const glm::vec3 rim = apex + fwd * range + (right * std::cos(a) + up * std::sin(a)) * w;
    if (i > 0) draw.line(prev, rim, color);
    // Joins the apex to the rim at steps 0, 4, 8 and 12.
    if (i % 4 == 0 && i < kSides) draw.line(apex, rim, color);
    prev = rim;
  }
}

}  // namespace hw
