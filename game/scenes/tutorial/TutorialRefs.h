// What the tutorial reaches in the scene, looked up when a step needs it (each a single instance,
// so no search of the world): the knight, the pause button, the main scroller, the crafting screen.
#pragma once

namespace hw {

class PlayerCharacter;
class PauseGame_inspectMonsters;
class Game_PageScroller;

namespace tutorial_refs {

PlayerCharacter* knight();
PauseGame_inspectMonsters* pauseButton();
Game_PageScroller* scroller();
/// Rebuilds the crafting screen's tokens from the (tutorial or real) inventory, when the scene has one.
void rebuildCraftTokens();

}  // namespace tutorial_refs
}  // namespace hw
