// The ability sample (--ability-sample NAME) in a headless sample world on the "Test Field" scene.
#pragma once

#include <string>

#include "apps/hearthward/ability_sample.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/GoodManners.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

struct AbilitySampleWorld : SampleWorld<demo::AbilitySample> {
  explicit AbilitySampleWorld(const std::string& ability, int width = 1280, int height = 720)
      : SampleWorld({width, height, demo::kAbilitySampleScene, /*touch=*/true, &resetClassWide}, ability) {}
  ~AbilitySampleWorld() { sample.reset(); }  // the sample goes before the services
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    GoodManners::ResetClassWide();
  }
};

}  // namespace hw::test
