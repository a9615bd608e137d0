// The demonstration scene the game window shows until the real scenes are wired in: terrain, a
// lit capsule knight with a sword, a camp fire made of particle systems with its light, and a
// camera tagged "MainCamera" carrying the frame driver's will-render relay.
#pragma once

namespace engine {
class World;
class SceneRenderer;
}  // namespace engine

namespace hw::demo {

/// Builds the scene into `world` (which already holds Core and CoreLate).
void buildDemoScene(engine::World& world);

/// Records debug lines for the scene's renderers and lights (stand-ins for colliders until the
/// physics module draws its own) while debug drawing is on; F3 toggles it. Installs a late hook.
void installDebugDrawing(engine::World& world, engine::SceneRenderer& renderer);

}  // namespace hw::demo
