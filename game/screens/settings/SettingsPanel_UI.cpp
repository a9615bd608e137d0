/*
 * Keeps a window and the button that opens it in step with the game's pause. Creation hooks up
 * both buttons and registers Step with Core; Step then polls the pause and the current page. Open
 * and Close only switch the window's object, whose active state is the one record of being open.
 */
#include "game/screens/settings/SettingsPanel_UI.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Core.h"
#include "game/presentation/ui/Game_PageScroller.h"

namespace hw {

void SettingsPanel_UI::onCreated() {
  if (engine::ui::Button* b = _openButton.get()) b->onClick.add(engine::Delegate<void()>(this, &SettingsPanel_UI::Open));
  if (engine::ui::Button* b = _closeButton.get())
    b->onClick.add(engine::Delegate<void()>(this, &SettingsPanel_UI::Close));
  Core::registerForUpdate(Callback0(this, &SettingsPanel_UI::Step));
}

void SettingsPanel_UI::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &SettingsPanel_UI::Step)); }

// Without a page scroller the pause alone decides. Any other page counts as unpaused, which both
// hides the button and closes the window. The button also hides while the window is open.
void SettingsPanel_UI::Step() {
  bool paused = Core::isPaused();
  // Over every page of the main scroller, but it belongs to the gameplay page.
  if (Game_PageScroller* pages = Game_PageScroller::instance(); pages && pages->currPage() != pages->mainGameplayPage())
    paused = false;
  if (engine::GameObject* b = _openButtonObj.get()) {
    const bool show = paused && !isOpen();
    if (b->activeSelf() != show) b->setActive(show);
  }
  if (!paused && isOpen()) Close();
}

void SettingsPanel_UI::Open() {
  if (engine::GameObject* w = _window.get()) w->setActive(true);
}

void SettingsPanel_UI::Close() {
  if (engine::GameObject* w = _window.get()) w->setActive(false);
}

bool SettingsPanel_UI::isOpen() const {
  const engine::GameObject* w = _window.get();
  return w && w->activeSelf();
}

void SettingsPanel_UI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_openButtonObj", _openButtonObj);
  engine::field(v, "_openButton", _openButton);
  engine::field(v, "_closeButton", _closeButton);
  engine::field(v, "_window", _window);
}

}  // namespace hw
