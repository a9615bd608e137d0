/*
 * Enters the foundation's component types in the engine's type registry under the names by which
 * they can be looked up, after the engine's own core types.
 */
#include "game/foundation/register_foundation.h"

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "game/foundation/Core.h"
#include "game/foundation/GameObject_Cache.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

void registerFoundationTypes() {
  engine::registerCoreTypes();
  auto& r = engine::TypeRegistry::instance();
  r.add<Core, engine::Component>("Core");
  r.add<CoreLate, engine::Component>("CoreLate");
  r.add<NotifyCore_PlayerCameraWillRender, engine::Component>("NotifyCore_PlayerCameraWillRender");
  // Entered ahead of the two types below that name it as their second argument, where the others
  // name engine::Component.
  r.add<Monobehoover, engine::Component>("Monobehoover");
  r.add<InactiveChildren_Initializer, Monobehoover>("InactiveChildren_Initializer");
  r.add<UpdateInEditMode_Optimized, engine::Component>("UpdateInEditMode_Optimized");
  r.add<GameObject_Cache, Monobehoover>("GameObject_Cache");
}

}  // namespace hw
