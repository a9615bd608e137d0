// The knight sample on the "Test Field" with the field's spawns switched on (--knight-sample
// --field-spawns) in a headless sample world, the shared random source seeded.
#pragma once

#include "apps/hearthward/field_spawns.h"
#include "apps/hearthward/knight_sample.h"
#include "engine/core/random.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/progression/LootSpawn_Manager.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

struct FieldSpawnsWorld : SampleWorld<demo::KnightSample> {
  explicit FieldSpawnsWorld(int width = 1280, int height = 720, bool scripted = true)
      : SampleWorld({width, height, demo::kKnightSampleScene, /*touch=*/true, &resetClassWide}, scripted) {
    enabled = demo::enableFieldSpawns(world, scripted);
  }
  static void resetClassWide() {
    engine::Random::shared().seed(1);  // as the game without --seed
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    VillagerHudSlots_Panel::ResetInstance_forTests();
    Villager_UI_ScreenMark::ResetInstance_forTests();
  }
  bool enabled = false;
};

}  // namespace hw::test
