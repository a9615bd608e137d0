#include "game/scenes/tutorial/TutorialRefs.h"

#include "game/player/PlayerCharacter.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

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
  // The crafting page follows the inventory's holders by itself (it makes its table again over the
  // swapped records on its next update), so there is nothing to ask of it here.
}

}  // namespace hw::tutorial_refs
