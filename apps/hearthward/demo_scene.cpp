/*
 * Loads a content scene as the active one and adds a switchable debug overlay. The overlay is a
 * late hook that, while enabled, walks the world's meshes, lights, colliders and navigation graphs
 * each frame and sends their outlines to the renderer's debug drawer. It holds the renderer by
 * reference, so the renderer must outlive the hook.
 */
#include "demo_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace hw::demo {

using namespace engine;

// A failed load returns before the active scene is touched.
bool loadDemoScene(content::SceneManager& scenes, const std::string& name) {
  Scene* scene = scenes.loadScene(name, content::LoadMode::Additive);
  if (!scene) return false;
  scenes.world().setActiveScene(scene);
  return true;
}

void installDebugDrawing(World& world, SceneRenderer& renderer) {
  world.addHook(FramePhase::Late, HookOrder::DebugDraw, [&renderer](World& w) {
    DebugDraw& dd = renderer.debug();
    if (w.input().keyDown("f3")) dd.enabled = !dd.enabled;
    if (!dd.enabled) return;
    for (MeshRenderer* r : w.findAll<MeshRenderer>()) {
      if (!r->mesh) continue;
      Bounds3 b = r->mesh->bounds();
      const Transform& t = r->transform();
      // The box is centred and scaled through the transform: a mesh 1 unit wide at scale 2 gets a
      // half-width of 1.
      dd.wireBox(t.transformPoint(b.center()), b.size() * 0.5f * t.lossyScale(), t.rotation(), {0.2f, 1, 0.3f, 0.9f});
    }
    // Directional lights are skipped because they have no range to outline.
    for (Light* l : w.findAll<Light>())
      if (l->type != LightType::Directional) dd.wireSphere(l->transform().position(), l->range, {1, 0.9f, 0.2f, 0.6f});
    // Colliders (terrain meshes left out: too many lines to read) and navigation graphs.
    for (physics::Collider* c : w.findAll<physics::Collider>()) {
      const Transform& t = c->transform();
      glm::vec3 s = t.lossyScale();
      // Spheres and capsules grow by the largest axis, sign ignored: radius 0.5 at scale (1, 2,
      // -3) is drawn as 1.5. Boxes scale per axis.
      float largest = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
      glm::vec4 color = c->isTrigger ? glm::vec4(1, 0.3f, 1, 0.8f) : glm::vec4(0.3f, 0.8f, 1, 0.8f);
      if (auto* sphere = dynamic_cast<physics::SphereCollider*>(c)) {
        dd.wireSphere(t.transformPoint(c->center), sphere->radius * largest, color);
      } else if (auto* box = dynamic_cast<physics::BoxCollider*>(c)) {
        dd.wireBox(t.transformPoint(c->center), box->size.value() * 0.5f * s, t.rotation(), color);
      } else if (auto* capsule = dynamic_cast<physics::CapsuleCollider*>(c)) {
        // A capsule is drawn as its enclosing box, with the height along local y.
        glm::vec3 half(capsule->radius * largest, capsule->height * 0.5f * largest, capsule->radius * largest);
        dd.wireBox(t.transformPoint(c->center), half, t.rotation(), color);
      }
    }
    if (auto* nav = w.service<navigation::NavSystem>()) {
      for (int g = 0; g < nav->graphCount(); ++g) {
        const navigation::NavGraph* graph = nav->graph(g);
        if (!graph) continue;
        navigation::NavDebugMesh mesh = graph->debugMesh();
        // Three points make a triangle; the bound skips an incomplete tail and the modulo joins
        // the last corner to the first.
        for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
          for (int e = 0; e < 3; ++e)
            dd.line(mesh.triangles[i + e], mesh.triangles[i + (e + 1) % 3], {1, 1, 0.4f, 0.5f});
      }
    }
    DrawDebugGizmos(w, dd);
  });
}

}  // namespace hw::demo
