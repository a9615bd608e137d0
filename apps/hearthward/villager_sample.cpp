/*
 * Stages the knight, a villager spawner and the villagers' HUD in a loaded scene, then leaves one
 * component behind to send the group off later. The constructor does all the building; the order
 * to walk is given from that component's update, because it needs villagers that have already
 * registered with the group. The sample object itself holds just two handles, to the knight and to
 * the command, and its getters read through them.
 */
#include "apps/hearthward/villager_sample.h"

#include <string>

#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/navigation/nav_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/spawning/SpawnerLink.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerSpawner.h"
#include "game/player/villagers/register_villagers.h"

namespace hw::demo {

namespace {

using namespace engine;

/// Sends the group once, at its frame, to the destination snapped onto the knight's ground.
class SampleVillagerCommand : public Monobehoover {
 public:
  glm::vec3 sentTo{0};
  bool sent = false;

 protected:
  void Update_callback() override {
    // The counter steps once per update, so the first 30 calls return and the 31st goes on. Once
    // sent, the test stops at `sent` and the counter rests.
    if (sent || frame_++ < kVillagerCommandFrame) return;
    DefZone* group = DefZone::instance();
    // Leaves `sent` false, so a group that is missing or still empty is tried again on the next
    // update.
    if (!group || group->numRegisteredVillagers() == 0) return;
    glm::vec3 p = kVillagerDestination;
    // Without an active graph the destination is used as it stands, unsnapped.
    if (auto* nav = world().service<navigation::NavSystem>(); nav && nav->hasActiveGraph())
      p = nav->nearest(p, navigation::kAnyGraph, NavTagMasks::playerWalkable).point;
    group->SetDestinations_forVillagers(p);
    sentTo = p;
    sent = true;
  }

 private:
  int64_t frame_ = 0;
};

}  // namespace

void registerVillagerSampleTypes() {
  registerVillagerTypes();
  auto& r = TypeRegistry::instance();
  // The lookup keeps a second call from adding the type again.
  if (!r.find<SampleVillagerCommand>()) r.add<SampleVillagerCommand, Monobehoover>("SampleVillagerCommand");
}

void addVillagerHud(World& world, float slotsLowered) {
  // The villagers' slots and mark on a canvas the size of the screen.
  ui::UiSystem& uiSystem = ui::UiSystem::ensure(world);
  GameObject* canvasGo = world.createObject("Villager HUD Canvas");
  canvasGo->addComponent<ui::RectTransform>()->setSizeDelta(
      {static_cast<float>(world.screenWidth), static_cast<float>(world.screenHeight)});
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 5;
  uiSystem.refreshCanvases();
  const content::Template* hud = content::Template::find("Villager HUD");
  GameObject* hudGo = hud ? hud->instantiate(world, canvasGo) : nullptr;
  // Without the template the canvas stays in the world, empty, and the caller carries on.
  if (!hudGo) {
    log::error("villager HUD: no \"Villager HUD\" template");
    return;
  }
  // A lowering of 0 leaves the template's own position alone. Any other value replaces both
  // coordinates: 40 gives (0, -40), as y points up. Inactive children are searched too.
  if (slotsLowered != 0)
    for (ui::RectTransform* rt : hudGo->getComponentsInChildren<ui::RectTransform>(true))
      if (rt->gameObject().name() == "Villager Slots") rt->setAnchoredPosition({0, -slotsLowered});
}

VillagerSample::VillagerSample(World& world) {
  registerVillagerSampleTypes();
  // The scene's start point, its main camera (the knight's view) and the stand-in body the knight replaces.
  GameObject* start = nullptr;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      // Only root objects are looked at, and with several of this name the last one wins.
      if (g->name() == "Start Point") start = g;
      if (g->name() == "Knight") g->setActive(false);
    }
  Camera* cam = world.mainCamera();
  const glm::vec3 at = start ? start->transform().position() : glm::vec3(0, 0, -10);
  const content::Template* knightTemplate = content::Template::find("Knight");
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world, at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* knight = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  // Leaving here skips the group, spawner, HUD and command, and both handles stay empty: knight()
  // then gives null and sentTo() the zero vector.
  if (!knight) {
    log::error("villager sample: the template \"Knight\" gave no knight");
    return;
  }
  knight_ = Handle<Component>(knight);
  knight->set_playerCamera(cam);
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->_playerOnSpawn_startLocation = start;

  world.createObject("Fight Zone")->addComponent<FightZone>();
  // The command looks this group up through DefZone::instance().
  world.createObject("Villager Group")->addComponent<DefZone>();

  // Three zone links ahead of the knight; the spawner takes them in a shuffled order.
  GameObject* spawnerGo = world.createObject("Villager Spawner");
  auto* spawner = spawnerGo->addComponent<VillagerSpawner>();
  spawner->villagerPrefab = AssetRef<content::Template>("Villager");
  // Fixed points that do not follow `at`: seen from the default start at z -10 they lie 4, 5 and 4
  // m ahead, so a moved start point changes the distance.
  for (glm::vec3 p : {glm::vec3(-4, 0, -6), glm::vec3(-1, 0, -5), glm::vec3(2, 0, -6)}) {
    GameObject* l = world.createObject("Villager Link", spawnerGo);
    l->transform().setPosition(p);
    auto* link = l->addComponent<SpawnerLink>();
    link->_spawnType = SpawnType::InstantSpawnInZone;
    link->_zone_offsetPos = {0, 0, 0};
    link->_zone_scale = {1.5f, 1, 1.5f};
  }

  addVillagerHud(world);

  command_ = Handle<Component>(world.createObject("Villager Command")->addComponent<SampleVillagerCommand>());
}

PlayerCharacter* VillagerSample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

// Zero is also the answer before the order is given, so it does not tell a waiting command from a
// missing one.
glm::vec3 VillagerSample::sentTo() const {
  auto* c = dynamic_cast<SampleVillagerCommand*>(command_.get());
  return c ? c->sentTo : glm::vec3(0);
}

}  // namespace hw::demo
