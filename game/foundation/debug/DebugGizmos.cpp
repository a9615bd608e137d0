/*
 * Finds gizmo drawers by casting each component found, since the interface is not itself a
 * component type.
 */
#include "game/foundation/debug/DebugGizmos.h"

#include "engine/core/component.h"

namespace hw {

void DrawDebugGizmos(const engine::World& world, engine::DebugDraw& draw) {
  for (engine::Component* c : world.findAll<engine::Component>())
    if (auto* g = dynamic_cast<const IDrawsDebugGizmos*>(c)) g->OnDrawDebugGizmos(draw);
}

}  // namespace hw
