// The play scene's main screen, built in code by the knight rig: one root canvas holding the
// `Game_PageScroller` over four full-screen pages side by side, in this order: the shop, the
// crafting table, the main gameplay page (which carries the scene HUD, so the HUD slides with it)
// and the abilities page. The scroller starts on the gameplay page and its content is placed
// there at once (no frame shows another page first). The other three pages have an opaque
// backdrop that catches pointers, so the field never shows through them; their content comes
// from page templates the rig instantiates on them (see SceneKnight_Rig).
//
// Pages are anchored to fractions of the content, which stretches over the viewport, so a new
// screen size moves every page with it and the scroller glides back onto the current page.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "game/presentation/ui/Game_PageScroller.h"

namespace hw::main_pages {

/// Sorting order of the pages' canvas: the scene HUD's place, under the nameplates (6) and the
/// panels (8, 9).
constexpr int kSortingOrder = 5;
/// The page index of each page in the content (sibling order).
enum PageIndex { kShop = 0, kCrafting = 1, kGameplay = 2, kAbilities = 3, kPageCount = 4 };
/// How long a page glide takes (unscaled seconds).
constexpr float kGlideSeconds = 0.35f;

/// Builds the canvas, the scroller and its four pages; the swipe sound comes from the
/// RandomAudioScriptableObj data asset named `swipeSounds`. Returns the scroller (the second
/// scroller of a world is refused by the scroller itself and gives null here).
Game_PageScroller* build(engine::World& w, std::string_view swipeSounds);

}  // namespace hw::main_pages
