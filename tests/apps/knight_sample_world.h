// The knight sample (--knight-sample) in a headless sample world on the "Test Field" scene, with
// its fingers scripted (or not).
#pragma once

#include "apps/hearthward/knight_sample.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

struct KnightSampleWorld : SampleWorld<demo::KnightSample> {
  explicit KnightSampleWorld(int width = 1280, int height = 720, bool scripted = true)
      : SampleWorld({width, height, demo::kKnightSampleScene, /*touch=*/true, &resetClassWide}, scripted) {}
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
  }
};

}  // namespace hw::test
