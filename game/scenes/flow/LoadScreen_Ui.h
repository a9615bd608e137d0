// The body both load screens share, built in code: a full-screen canvas over everything else
// (scaled from a 1920 x 1080 reference), a dark backdrop, the artwork filling the screen, a hint
// plate near the bottom with its LoadScreenHints_Manager and a load bar under it with its
// Loadbar_SmoothStretching. The parts come back as plain pointers for the caller to keep as
// handles at once.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenes/flow/UiBuild.h"

namespace hw {

class LoadScreenHints_Manager;
class Loadbar_SmoothStretching;

namespace load_screen_ui {

/// Sorting order of the load screens' canvas: over the HUD (5) and the panels (8).
constexpr int kSortingOrder = 30;

struct Body {
  engine::GameObject* canvas = nullptr;       ///< the canvas object (child of the given root)
  engine::ui::CanvasGroup* group = nullptr;   ///< the whole screen's opacity
  engine::ui::Image* artwork = nullptr;       ///< full-screen picture
  engine::ui::RectTransform* artworkRect = nullptr;
  LoadScreenHints_Manager* hints = nullptr;   ///< on the hint plate (takes presses)
  engine::GameObject* hintPlate = nullptr;
  Loadbar_SmoothStretching* bar = nullptr;
  engine::GameObject* barFrame = nullptr;
};

/// Builds the body under `root`.
Body build(engine::GameObject& root);

// The shared builders, under this namespace for the screens that build on the body.
using ui_build::image;
using ui_build::rect;
using ui_build::stretch;
using ui_build::text;

}  // namespace load_screen_ui
}  // namespace hw
