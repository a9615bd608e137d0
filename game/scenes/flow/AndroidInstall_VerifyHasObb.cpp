/*
 * Gates the start of the game on one template lookup. The first onUpdate either asks the scene
 * manager for the welcome scene or logs an error and has showMessage build a panel in code, whose
 * one button sets the world's quit flag. Later updates do nothing.
 */
#include "game/scenes/flow/AndroidInstall_VerifyHasObb.h"

#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/flow/LoadScreen_Ui.h"

namespace hw {

void AndroidInstall_VerifyHasObb::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_markerName", _markerName);
}

void AndroidInstall_VerifyHasObb::onUpdate() {
  if (_firstUpdateInvoked) return;
  // Set before the work, so neither outcome repeats; otherwise each further frame would request
  // the scene again or build another canvas.
  _firstUpdateInvoked = true;
  auto* scenes = world().service<engine::content::SceneManager>();
  // Both conditions are needed: a marker that is found without a scene manager also ends in the
  // message, and the log line then names the missing manager.
  if (engine::content::Template::find(_markerName) && scenes) {
    scenes->loadSceneAsync(kWelcomeScene, engine::content::LoadMode::Single);
    return;
  }
  engine::log::error("AndroidInstall_VerifyHasObb: the packaged content is incomplete (no template \"" + _markerName +
                     "\"" + (scenes ? "" : ", or no scene manager") + "); the game cannot start");
  showMessage();
}

void AndroidInstall_VerifyHasObb::showMessage() {
  using engine::Color;
  namespace ui = load_screen_ui;
  engine::World& w = world();
  engine::ui::UiSystem& uiSystem = engine::ui::UiSystem::ensure(w);
  // Created under this component's own object, which ties the message to the scene object that
  // raised it.
  engine::GameObject* canvas = w.createObject("Message Canvas", &gameObject());
  canvas->addComponent<engine::ui::RectTransform>()->setSizeDelta(
      {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
  canvas->addComponent<engine::ui::Canvas>()->sortingOrder = ui::kSortingOrder;
  auto* scaler = canvas->addComponent<engine::ui::CanvasScaler>();
  scaler->referenceResolution = {1920, 1080};
  scaler->matchWidthOrHeight = 0.5f;
  uiSystem.refreshCanvases();
  ui::image(ui::stretch(w, "Backdrop", canvas)->gameObject(), Color(0.04f, 0.05f, 0.07f, 1), true);
  engine::ui::RectTransform* panel = ui::rect(w, "Message Panel", canvas, {0.5f, 0.5f}, {0, 0}, {1200, 460});
  ui::image(panel->gameObject(), Color(0.1f, 0.09f, 0.08f, 1), true);
  engine::ui::Text* text = ui::text(w, "Message", &panel->gameObject(), {0.5f, 0.5f}, {0, 80}, {1100, 220}, 42,
                                    Color(0.97f, 0.94f, 0.86f, 1), kMissingMessage);
  text->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  engine::ui::RectTransform* b = ui::rect(w, "Quit Button", &panel->gameObject(), {0.5f, 0.5f}, {0, -140}, {400, 110});
  engine::ui::Image* img = ui::image(b->gameObject(), Color(0.55f, 0.2f, 0.16f, 1), true);
  auto* button = b->gameObject().addComponent<engine::ui::Button>();
  // The button's target is the image on its own object, so the red plate and the clickable control
  // are one thing.
  button->targetGraphic = engine::Handle<engine::ui::Graphic>(img);
  ui::text(w, "Label", &b->gameObject(), {0.5f, 0.5f}, {0, 0}, {400, 110}, 40, Color(1, 1, 1, 1), "Quit");
  // Only raises a flag on the world; nothing is torn down inside the click. The lambda uses
  // `this`, so the component has to be alive when the button is pressed.
  button->onClick.add(engine::Delegate<void()>::lambda(this, [this] { world().quitRequested = true; }));
  // Filled only on this path, so both handles stay empty when the welcome scene loads.
  _message_pannel = engine::Handle<engine::GameObject>(&panel->gameObject());
  _confirmButton = engine::Handle<engine::ui::Button>(button);
}

}  // namespace hw
