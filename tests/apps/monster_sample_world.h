// The monster sample (--monster-sample) in a headless sample world on the "Test Field" scene.
#pragma once

#include "apps/hearthward/monster_sample.h"
#include "game/monsters/FightZone.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "game/progression/LootSpawn_Manager.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

struct MonsterSampleWorld : SampleWorld<demo::MonsterSample> {
  MonsterSampleWorld(int width = 1280, int height = 720)
      : SampleWorld({width, height, demo::kMonsterSampleScene, /*touch=*/true, &resetClassWide}) {}
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
  }
};

}  // namespace hw::test
