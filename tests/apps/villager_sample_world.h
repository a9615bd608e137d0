// The villager sample (--villager-sample) in a headless sample world on the "Test Field" scene.
#pragma once

#include "apps/hearthward/villager_sample.h"
#include "game/monsters/FightZone.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

// The constructor hands the base the sample's scene, with touch on, and the address of
// `resetClassWide`, which is static and so can be passed before this object is built.
struct VillagerSampleWorld : SampleWorld<demo::VillagerSample> {
  VillagerSampleWorld(int width = 1280, int height = 720)
      : SampleWorld({width, height, demo::kVillagerSampleScene, /*touch=*/true, &resetClassWide}) {}
  // These five classes keep state outside any world, so what one test leaves in them could
  // otherwise show up in the next.
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    VillagerHudSlots_Panel::ResetInstance_forTests();
    Villager_UI_ScreenMark::ResetInstance_forTests();
  }
};

}  // namespace hw::test
