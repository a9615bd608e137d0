// Ours: a project helper, not one of the game's given classes.
// Debug gizmos: what the editor drew over components becomes debug drawing. A component that has
// something to show implements IDrawsDebugGizmos; DrawDebugGizmos hands the renderer's debug lines
// to every live one in the world. The app calls it each frame while debug drawing is on.
#pragma once

#include "engine/core/world.h"
#include "engine/render/debug_draw.h"

namespace hw {

class IDrawsDebugGizmos {
 public:
  virtual ~IDrawsDebugGizmos() = default;
  virtual void OnDrawDebugGizmos(engine::DebugDraw& draw) const = 0;
};

/// Asks every active and enabled component that draws gizmos to draw into `draw`.
void DrawDebugGizmos(const engine::World& world, engine::DebugDraw& draw);

}  // namespace hw
