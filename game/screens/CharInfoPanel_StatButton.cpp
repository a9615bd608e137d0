/*
 * Forwards a button's click to a shared popup manager, looking up both the manager and the popup
 * through their handles at each press rather than once at creation.
 */
#include "game/screens/CharInfoPanel_StatButton.h"

#include "engine/core/fields.h"
#include "game/screens/CharInfoPanel_ExplanationsManager.h"
#include "game/screens/ExplanationPopupPanel.h"

namespace hw {

void CharInfoPanel_StatButton::onCreated() {
  if (engine::ui::Button* b = _localButton.get())
    b->onClick.add(engine::Delegate<void()>(this, &CharInfoPanel_StatButton::OnPressed));
}

void CharInfoPanel_StatButton::OnPressed() {
  // A popup handle that is empty passes null, and the manager then only fades popups out.
  if (CharInfoPanel_ExplanationsManager* m = _explanationPanelsManager.get())
    m->ShowPanel_HideOthers(_panel.get(), 0.15f, 0.15f);
}

void CharInfoPanel_StatButton::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_localButton", _localButton);
  engine::field(v, "_panel", _panel);
  engine::field(v, "_explanationPanelsManager", _explanationPanelsManager);
}

}  // namespace hw
