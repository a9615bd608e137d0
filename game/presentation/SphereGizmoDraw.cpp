/*
 * Draws a wire sphere at the object while the gizmo is shown and the component is active and
 * enabled.
 */
#include "game/presentation/SphereGizmoDraw.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace hw {

void SphereGizmoDraw::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!_showGizmo || !isActiveAndEnabled()) return;
  // Absolute values keep a mirrored object's radius positive: scale (-3, 1, 2) gives 3.
  const glm::vec3 s = glm::abs(transform().lossyScale());
  draw.wireSphere(transform().position(), std::max({s.x, s.y, s.z}), _col);
}

}  // namespace hw
