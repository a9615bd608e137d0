// Villagers on the obstacle course (ground of tag 1, a wall across z = 0 with a 4 m gap at x = 0):
// a monster world with physics and navigation, the villager group, a HUD panel with three slots,
// a knight camera looking down at the south half, and a villager template (mover, character,
// locomotion and spawn behaviour) the spawner copies.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/core/content_report.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/register_render_types.h"
#include "game/foundation/MiscFunctions.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/Villager.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/VillagerSpawner.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/player/villagers/register_villagers.h"
#include "tests/game/monsters/spawning/SpawningWorld.h"

namespace hw::test {

class TestVillager : public Villager {
 public:
  TestVillager() { set_statCurves(identityCurves(100)); }
};

struct VillagerWorld : SpawningWorld {
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  DefZone* group = nullptr;
  VillagerHudSlots_Panel* panel = nullptr;
  std::vector<VillagerHudData*> slots;
  engine::Camera* cam = nullptr;

  VillagerWorld() {
    DefZone::ResetInstance_forTests();
    VillagerHudSlots_Panel::ResetInstance_forTests();
    Villager_UI_ScreenMark::ResetInstance_forTests();
    engine::registerRenderTypes();
    engine::navigation::registerNavigationTypes();
    registerVillagerTypes();
    auto& r = engine::TypeRegistry::instance();
    if (!r.find<TestVillager>()) r.add<TestVillager, Villager>("TestVillager");
    Rnd_Nums::seed(7);
    // Added to the world: the registry, the knight and the reward table made above stay.
    EXPECT_NE(scenes.loadScene("Obstacle Course", engine::content::LoadMode::Additive), nullptr);
    run(1);  // the course's graph is built in this frame's late phase
    physics.syncTransforms();
    group = world.createObject("villager group")->addComponent<DefZone>();
    engine::GameObject* hud = world.createObject("villager slots");
    panel = hud->addComponent<VillagerHudSlots_Panel>();
    for (int i = 0; i < 3; ++i) {
      auto* slot = world.createObject("slot " + std::to_string(i), hud)->addComponent<VillagerHudData>();
      slots.push_back(slot);
      panel->_villager_hud_data.emplace_back(slot);
    }
    engine::GameObject* camGo = world.createObject("knight camera");
    camGo->transform().setPosition({0, 30, -30});
    camGo->transform().lookAt({0, 0, -8});
    cam = camGo->addComponent<engine::Camera>();
    knight->set_playerCamera(cam);
    knight->transform().setPosition({0, 0, -12});
    ensureVillagerTemplate();
  }
  ~VillagerWorld() {
    DefZone::ResetInstance_forTests();
    VillagerHudSlots_Panel::ResetInstance_forTests();
    Villager_UI_ScreenMark::ResetInstance_forTests();
  }

  static constexpr const char* kTemplate = "villager test template";
  void ensureVillagerTemplate() {
    engine::content::ContentReport report;
    auto t = engine::content::Template::fromText(kTemplate, R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Villager", "layer": "Villager", "components": [
        {"type": "NavMover", "id": "mover", "canMove": false, "maxSpeed": 3, "acceleration": 12, "tagMask": 2},
        {"type": "TestVillager", "id": "v", "_navAgentComponent": "@mover", "_locomotion_navChar": "@loco",
         "_villagerLocomotion": "@loco", "_spawnBehavior": "@spawn"},
        {"type": "VillagerLocomotion", "id": "loco", "_OWNER": "@v", "_navAgent": "@mover", "_nav_radius": 0.5},
        {"type": "VillagerSpawnBehavior", "id": "spawn", "_OWNER_character": "@v", "_navMeshAgent": "@mover"}]}})",
                                                 report);
    EXPECT_TRUE(t) << report.firstLine();
    engine::content::Template::remember(std::move(t));
  }

  /// A villager copied from the template and started on the link (or placed at `pos` without one).
  Villager* villagerAt(glm::vec3 pos) {
    engine::GameObject* go = engine::content::Template::find(kTemplate)->instantiate(world);
    auto* v = go->getComponent<Villager>();
    v->navAgentComponent()->teleport(pos);
    v->Init(nullptr);
    return v;
  }
  VillagerSpawner* spawner(int links, glm::vec3 firstZone = {0, 0, -8}) {
    engine::GameObject* go = world.createObject("villager spawner");
    auto* s = go->addComponent<VillagerSpawner>();
    s->villagerPrefab = engine::AssetRef<engine::content::Template>(kTemplate);
    for (int i = 0; i < links; ++i)
      link(go, SpawnType::InstantSpawnInZone, firstZone + glm::vec3(6.0f * static_cast<float>(i), 0, 0), {2, 1, 2});
    return s;
  }
  std::vector<Villager*> villagers() { return world.findAll<Villager>(true); }
  void runSeconds(double seconds) {
    const double end = world.clock().time + seconds;
    while (world.clock().time < end - 1e-9) run();
  }
};

inline float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace hw::test
