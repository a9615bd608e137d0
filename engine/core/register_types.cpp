/*
 * Adds Component, then Camera, to the shared TypeRegistry instance, both under "Engine".
 */
#include "engine/core/register_types.h"

#include "engine/core/camera.h"
#include "engine/core/type_registry.h"

namespace engine {

void registerCoreTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<Component>("Component", "Engine");
  // Names Component as a second type, already added above.
  r.add<Camera, Component>("Camera", "Engine");
}

}  // namespace engine
