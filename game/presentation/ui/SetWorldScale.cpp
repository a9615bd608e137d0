/*
 * Divides the wanted world scale by the parent's world scale, component by component, and stores
 * the quotient as the local scale, so the parent's scale cancels out.
 */
#include "game/presentation/ui/SetWorldScale.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace hw {

void SetWorldScale::OnUpdate() {
  engine::GameObject* p = gameObject().parent();
  if (!p) {
    transform().setLocalScale(worldScale);
    return;
  }
  glm::vec3 ps = p->transform().lossyScale();
  // Keeps the division below away from zero; a negative component also ends here, and the last
  // local scale stays.
  if (ps.x < 0.0001f || ps.y < 0.0001f || ps.z < 0.0001f) return;
  // A wanted scale of 1 under a parent of 2 gives 0.5.
  transform().setLocalScale(worldScale / ps);
}

void SetWorldScale::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "worldScale", worldScale);
}

}  // namespace hw
