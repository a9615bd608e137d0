#include "demo_scene.h"

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace hw::demo {

using namespace engine;

bool loadDemoScene(content::SceneManager& scenes) {
  Scene* scene = scenes.loadScene(kDemoSceneName, content::LoadMode::Additive);
  if (!scene) return false;
  scenes.setActiveScene(scene);
  return true;
}

void installDebugDrawing(World& world, SceneRenderer& renderer) {
  world.addHook(FramePhase::Late, [&renderer](World& w) {
    DebugDraw& dd = renderer.debug();
    if (w.input().keyDown("f3")) dd.enabled = !dd.enabled;
    if (!dd.enabled) return;
    for (MeshRenderer* r : w.findAll<MeshRenderer>()) {
      if (!r->mesh) continue;
      Bounds3 b = r->mesh->bounds();
      const Transform& t = r->transform();
      dd.wireBox(t.transformPoint(b.center()), b.size() * 0.5f * t.lossyScale(), t.rotation(), {0.2f, 1, 0.3f, 0.9f});
    }
    for (Light* l : w.findAll<Light>())
      if (l->type != LightType::Directional) dd.wireSphere(l->transform().position(), l->range, {1, 0.9f, 0.2f, 0.6f});
    DrawDebugGizmos(w, dd);
  });
}

}  // namespace hw::demo
