/*
 * Stages kill rewards on a frame counter. buildGoldSample registers the director's type, puts up
 * the HUD, the loot manager and the dummies, and switches the director on last. From then on each
 * update compares the director's own count with kGoldAwards and passes a due award to the manager
 * as a viewport point, an amount and a number of coins.
 */
#include "apps/hearthward/gold_sample.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_system.h"
#include "game/foundation/Monobehoover.h"
#include "game/progression/LootSpawn_Manager.h"

namespace hw::demo {

namespace {

using namespace engine;

/// Pays each award in its frame from the dummy's chest point on the screen.
class GoldSampleDirector : public Monobehoover {
 protected:
  void Update_callback() override {
    ++frame_;
    for (const GoldAward& a : kGoldAwards) {
      // The match is exact, so an award that comes due while the manager or the camera is missing
      // is logged and dropped, not retried.
      if (a.frame != frame_) continue;
      LootSpawn_Manager* loot = LootSpawn_Manager::instance();
      Camera* cam = world().mainCamera();
      if (!loot || !cam) {
        log::error("gold sample: no loot manager or main camera");
        continue;
      }
      // For the first award, feet at (-3, 0, -3) give a chest point of (-3, 1.5, -3).
      const glm::vec3 chest = a.at + glm::vec3(0, kGoldChestHeight, 0);
      loot->VisuallyRewardWith_UI_Gold(a.gold, glm::vec2(cam->worldToViewportPoint(chest)),
                                       visual_numCoins_forGold(a.gold));
    }
  }

 private:
  int frame_ = 0;
};

}  // namespace

void registerGoldSampleTypes() {
  TypeRegistry::instance().add<GoldSampleDirector, Monobehoover>("GoldSampleDirector");
}

void buildGoldSample(World& world) {
  registerGoldSampleTypes();
  if (const content::Template* hud = content::Template::find("Gold HUD")) hud->instantiate(world);
  ui::UiSystem::ensure(world).refreshCanvases();
  world.createObject("Kill Rewards")->addComponent<LootSpawn_Manager>();
  const content::Template* dummy = content::Template::find("Training Dummy");
  for (const GoldAward& a : kGoldAwards)
    if (dummy) dummy->instantiate(world, a.at, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  GameObject* directorGo = world.createObject("Gold Sample", nullptr, false);
  directorGo->addComponent<GoldSampleDirector>();
  directorGo->setActive(true);
}

}  // namespace hw::demo
