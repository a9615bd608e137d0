// The HUD sample (--hud-sample) in a headless sample world on the demo field.
#pragma once

#include "apps/hearthward/hud_sample.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/screens/InfoPanel.h"
#include "tests/apps/sample_world.h"

namespace hw::test {

// Steps the HUD sample to a chosen frame and finds a monster's nameplate through the manager's
// entry for that monster.
struct HudSampleWorld : SampleWorld<demo::HudSample> {
  explicit HudSampleWorld(int width = 960, int height = 540)
      : SampleWorld({width, height, demo::kDemoSceneName, /*touch=*/true, &resetClassWide}) {}
  // The pause belongs to Core, not this world, so it is lifted here before the base tears the
  // world down.
  ~HudSampleWorld() { Core::PauseGame(false); }
  static void resetClassWide() {
    CoreUI::ResetInstance_forTests();
    FloatingNameplates_Manager::ResetInstance_forTests();
    InfoPanel::ResetForTests();
  }
  // Takes an absolute clock count: a frame already reached runs nothing.
  void runTo(int frame) {
    while (world.clock().frameCount < frame) driver.runFrames(1);
  }
  // Null when the manager or the monster's entry is missing.
  CharacterNameplate* plate(int i) {
    FloatingNameplates_Manager* m = FloatingNameplates_Manager::instance();
    SpreadableInfo* e = m ? m->entryOf(*sample->monster(i)) : nullptr;
    return e ? e->_myNameplate.get() : nullptr;
  }
};

}  // namespace hw::test
