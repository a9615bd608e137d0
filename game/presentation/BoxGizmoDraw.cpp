/*
 * Exposes the marker's settings as fields and outlines the object's box from its transform.
 */
#include "game/presentation/BoxGizmoDraw.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace hw {

void BoxGizmoDraw::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_showGizmo", _showGizmo);
  engine::field(v, "_col", _col);
}

void BoxGizmoDraw::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!_showGizmo || !isActiveAndEnabled()) return;
  const engine::Transform& t = transform();
  // The box takes half extents: a world scale of (2, 4, 6) is passed as (1, 2, 3).
  draw.wireBox(t.position(), t.lossyScale() * 0.5f, t.rotation(), _col);
}

}  // namespace hw
