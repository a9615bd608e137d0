// TutorialPanels_Builder (ours): builds the tutorial's prompt panels and pointers in code, on a
// canvas of their own over the scene's HUD and panels (a 1280 x 720 reference), and hands them to the
// manager's fields: each panel a card with a title and one short line, each pointer a ring with the
// moving part on its child "Finger" (the clips move that child, the tutorial places the pointer).
// Nothing built here takes touches: every touch reaches the game beneath. The texts are ours.
#pragma once

namespace engine {
class World;
}

namespace hw {

class BasicTutorialManager;

namespace tutorial_panels {

/// The panels' texts: a title and a line each, in the order the script first shows them.
struct PanelText {
  const char* title;
  const char* line;
};
extern const PanelText kWelcome, kTask, kMoveVillagers, kMoveKnight, kLeftSafeZone, kMoreGold, kSwipeToAbilities,
    kEquipAbility, kReadAbilityInfo, kSwipeBack, kVillagersCircle, kPauseAndInspect, kSwipeToCrafting, kCraftWelcome,
    kCraftToken, kStackSplitting, kCraftedToken, kTutorialComplete;

void build(engine::World& w, BasicTutorialManager& manager);

}  // namespace tutorial_panels
}  // namespace hw
