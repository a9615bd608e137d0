// The "Obstacle Course" content scene loaded into a fresh world with physics and navigation.
// Its navigation graph is the one the scene declares, built in the late phase of the first frame.
#pragma once

#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/register_render_types.h"

namespace hw::test {

struct ObstacleCourseScene {
  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  engine::Scene* scene = nullptr;

  ObstacleCourseScene() {
    engine::registerRenderTypes();  // mesh colliders read terrain and mesh files through it
    engine::navigation::registerNavigationTypes();
    scene = scenes.loadScene("Obstacle Course");
    world.step(1.0 / 60);  // the scene's graph is built in this frame's late phase
    physics.syncTransforms();
  }
  /// The first root object of the scene with this name, or null.
  engine::GameObject* find(const std::string& name) const {
    if (!scene) return nullptr;
    for (engine::GameObject* g : scene->rootObjects())
      if (g->name() == name) return g;
    return nullptr;
  }
};

}  // namespace hw::test
