// EndPanels_Builder (ours): builds the end-of-scene panels of a play scene in code, on a canvas
// laid out for a 1280 x 720 reference: the failure panel and the win panel, each with its own
// next-scene card dealer, the win panel's three loot containers, three eyes and the reward-token
// spawner. Their clips are content clips (content/animation/clips: "end_*", "loot_container_*",
// "peephole_*", "scene_card*", "reward_token_*"), their pictures content/images/panels and the
// scenes' card pictures. The scene rig calls it; the tests build the same panels with it.
#pragma once

#include <glm/vec2.hpp>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace hw {

class NextScene_3_Cards_Dealer;
class Reward_CraftLootToken_UI;
class SceneCompletionPanel;
class SceneFailedPanel;

namespace end_panels {

/// The three cards and their holder, centred under `parent`.
/// `coverPanel`: the cards come with an opaque backdrop over the panel below its header, so what the
/// panel showed before the deal (the criteria lines, the eyes) does not show through the cards.
NextScene_3_Cards_Dealer* buildSceneCardsDealer(engine::World& w, engine::GameObject* parent, bool coverPanel = false);
/// A reward token template under `parent`, off: a framed square `size` wide with the item's picture
/// `inset` inside the frame and the quantity (`fontSize`) in a box of `qtySize` at `qtyPos` from the
/// lower right corner. The win panel's spawner and the shop's gem reveal copy it.
Reward_CraftLootToken_UI* buildRewardTokenTemplate(engine::World& w, const char* name, engine::GameObject* parent,
                                                   float size, float inset, glm::vec2 qtyPos, glm::vec2 qtySize,
                                                   int fontSize);
/// The failure panel over the whole of `canvas` (off until shown).
SceneFailedPanel* buildSceneFailedPanel(engine::World& w, engine::GameObject* canvas);
/// The win panel over the whole of `canvas` (it switches itself off on its first update).
SceneCompletionPanel* buildSceneCompletionPanel(engine::World& w, engine::GameObject* canvas);
/// Reads every picture the panels above show into the render assets' cache, for a scene load's
/// warm-up: the rig builds the panels on the scene's first frame, after the load prepared what
/// the cache held, and a picture first shown at the win would be uploaded in that frame.
void loadPictures();

}  // namespace end_panels
}  // namespace hw
