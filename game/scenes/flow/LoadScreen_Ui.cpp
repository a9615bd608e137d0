/*
 * Builds the object tree of a load screen under a given root and returns pointers to its parts. It
 * creates the canvas first, then the backdrop, artwork, hint plate and load bar as its children,
 * and wires the hint manager to its text and group. The world owns the objects; each call builds
 * another full set.
 */
#include "game/scenes/flow/LoadScreen_Ui.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"

namespace hw::load_screen_ui {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

Body build(GameObject& root) {
  engine::World& w = root.world();
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w);
  Body b;
  b.canvas = w.createObject("Load Screen Canvas", &root);
  b.canvas->addComponent<RectTransform>()->setSizeDelta(
      {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
  b.canvas->addComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  auto* scaler = b.canvas->addComponent<engine::ui::CanvasScaler>();
  scaler->referenceResolution = {1920, 1080};
  scaler->matchWidthOrHeight = 0.5f;
  b.group = b.canvas->addComponent<engine::ui::CanvasGroup>();
  ui.refreshCanvases();

  // The backdrop catches every press, so nothing under the screen reacts while it shows.
  image(stretch(w, "Backdrop", b.canvas)->gameObject(), Color(0.04f, 0.05f, 0.07f, 1), true);
  b.artworkRect = stretch(w, "Artwork", b.canvas);
  b.artwork = image(b.artworkRect->gameObject(), Color(1, 1, 1, 1), false);
  // The picture is stretched to the screen's shape, so no bars appear at its sides.
  b.artwork->preserveAspect = false;

  // The hint plate: a dark band over the artwork's lower part.
  RectTransform* plate = rect(w, "Hint Plate", b.canvas, {0.5f, 0}, {0, 190}, {1500, 150});
  // Like the backdrop, the plate takes presses, which the hint manager on the same object handles;
  // the artwork does not.
  image(plate->gameObject(), Color(0, 0, 0, 0.62f), true);
  b.hintPlate = &plate->gameObject();
  engine::ui::Text* hint = text(w, "Hint Text", b.hintPlate, {0.5f, 0.5f}, {0, 0}, {1420, 130}, 36,
                                Color(0.96f, 0.93f, 0.84f, 1));
  hint->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  auto* hintGroup = b.hintPlate->addComponent<engine::ui::CanvasGroup>();
  b.hints = b.hintPlate->addComponent<LoadScreenHints_Manager>();
  b.hints->_hints_text = engine::Handle<engine::ui::Text>(hint);
  b.hints->_hints_group = engine::Handle<engine::ui::CanvasGroup>(hintGroup);
  // The handles must be set before this call, or the hiding would not reach the group.
  b.hints->Hide_instantly();

  // The load bar: a frame and the fill, which grows from its left edge.
  RectTransform* frame = rect(w, "Load Bar Frame", b.canvas, {0.5f, 0}, {0, 70}, {1200, 26});
  image(frame->gameObject(), Color(0.12f, 0.11f, 0.1f, 0.9f), false);
  b.barFrame = &frame->gameObject();
  // The fill leaves 3 units free at each end (3 + 1194 + 3 = 1200) and 4 above and below (26 - 18
  // = 8).
  RectTransform* fill = rect(w, "Load Bar Fill", b.barFrame, {0, 0.5f}, {3, 0}, {1194, 18});
  fill->setPivot({0, 0.5f});
  image(fill->gameObject(), Color(0.95f, 0.72f, 0.28f, 1), false);
  b.bar = fill->gameObject().addComponent<Loadbar_SmoothStretching>();
  return b;
}

}  // namespace hw::load_screen_ui
