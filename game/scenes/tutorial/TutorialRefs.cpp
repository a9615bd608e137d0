#include "game/scenes/tutorial/TutorialRefs.h"

#include "game/player/PlayerCharacter.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/screens/crafting/CraftingPage_UI.h"

namespace hw::tutorial_refs {

PlayerCharacter* knight() {
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  return rig ? rig->knight() : nullptr;
}

PauseGame_inspectMonsters* pauseButton() {
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  return rig ? rig->pausePullout() : nullptr;
}

Game_PageScroller* scroller() { return Game_PageScroller::instance(); }

void rebuildCraftTokens() {
  // The table would follow the swapped holder at its next use anyway; rebuilt now, the rows show
  // the records now in place from this frame on.
  CraftingPage_UI* page = CraftingPage_UI::instance();
  if (CraftingTable_UI* table = page ? page->craftTable() : nullptr) table->Rebuild_accordingToInventory();
}

}  // namespace hw::tutorial_refs
