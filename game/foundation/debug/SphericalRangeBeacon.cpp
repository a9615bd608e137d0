/*
 * Fires a delegate once, for the first collider that passes the layer filter, and outlines the
 * trigger sphere for debugging.
 */
#include "game/foundation/debug/SphericalRangeBeacon.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"

namespace hw {

void SphericalRangeBeacon::onTriggerEnter(engine::physics::Collider& other) {
  if (_isTriggered) return;
  if (!triggeringLayer.empty() && engine::Layers::project().layerToName(other.gameObject().layer()) != triggeringLayer)
    return;
  // Set before the delegate runs, so an entry raised from inside it returns early.
  _isTriggered = true;
  OnTriggerDelegate(&other);
}

void SphericalRangeBeacon::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  auto* sphere = gameObject().getComponent<engine::physics::SphereCollider>();
  if (!sphere) return;
  // The collider's centre is an offset in the object's own axes, hence the rotation.
  glm::vec3 center = transform().position() + transform().rotation() * sphere->center.value();
  draw.wireSphere(center, sphere->radius + 0.015f, glm::vec4(1, 1, 0, 1));
}

}  // namespace hw
