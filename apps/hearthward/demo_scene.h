// The demonstration field the game window shows until the real scenes are wired in. Its content
// is the scene file "Demo Field" (terrain, the knight by a camp fire, trees and rocks, the sun and
// the camera tagged "MainCamera" with the frame driver's will-render relay).
#pragma once

#include <string>

namespace engine {
class World;
class SceneRenderer;
namespace content {
class SceneManager;
}
}  // namespace engine

namespace hw::demo {

inline constexpr const char* kDemoSceneName = "Demo Field";

/// Loads the named content scene (the demonstration scene by default) additively and makes it the
/// active scene. False (logged by the scene manager) when the file is missing or broken.
bool loadDemoScene(engine::content::SceneManager& scenes, const std::string& name = kDemoSceneName);

/// Records debug lines for the scene's renderers and lights (stand-ins for colliders until the
/// physics module draws its own) and the components' gizmos while debug drawing is on; F3
/// toggles it. Installs a late hook.
void installDebugDrawing(engine::World& world, engine::SceneRenderer& renderer);

}  // namespace hw::demo
