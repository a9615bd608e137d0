/*
 * Runs the physics module's registration first, then adds four navigation components to the one
 * shared TypeRegistry, each paired with Component and entered under a string equal to its class
 * name.
 */
#include "engine/navigation/register_navigation_types.h"

#include "engine/core/type_registry.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/register_physics_types.h"

namespace engine::navigation {

void registerNavigationTypes() {
  physics::registerPhysicsTypes();
  TypeRegistry& r = TypeRegistry::instance();
  r.add<NavMover, Component>("NavMover", "Engine");
  r.add<NavSeeker, Component>("NavSeeker", "Engine");
  r.add<NavTagVolume, Component>("NavTagVolume", "Engine");
  r.add<NavGraphBuilder, Component>("NavGraphBuilder", "Engine");
}

}  // namespace engine::navigation
