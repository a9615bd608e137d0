// The character sample (--character-sample) in a headless sample world on the demo field, without
// the touch tracker.
#pragma once

#include <cstdint>

#include "apps/hearthward/character_sample.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/FloatingText.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

struct CharacterSampleWorld : SampleWorld<demo::CharacterSample> {
  CharacterSampleWorld(int width = 1280, int height = 720)
      : SampleWorld({width, height, demo::kDemoSceneName, /*touch=*/false, &resetClassWide}) {}
  static void resetClassWide() {
    FloatingText::ClearPool_forTests();
    CoreUI::ResetInstance_forTests();
  }
  int64_t frame() const { return world.clock().frameCount; }
};

}  // namespace hw::test
