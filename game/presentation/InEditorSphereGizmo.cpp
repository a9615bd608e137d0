/*
 * Adds the marker's size and colour to the fields its base component describes.
 */
#include "game/presentation/InEditorSphereGizmo.h"

#include "engine/core/fields.h"

namespace hw {

void InEditorSphereGizmo::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_size", _size);
  engine::field(v, "color", color);
}

}  // namespace hw
