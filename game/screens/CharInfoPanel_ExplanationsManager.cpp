/*
 * Shows one explanation popup from a list while fading out the others. Each showing also asks for
 * a single callback on the next touch down, which fades the whole list out over 0.15 s. When the
 * surrounding info panel closes, they are hidden with a duration of 0.
 */
#include "game/screens/CharInfoPanel_ExplanationsManager.h"

#include "engine/core/fields.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/ExplanationPopupPanel.h"

namespace hw {

void CharInfoPanel_ExplanationsManager::onStart() {
  if (Char_InfoPanel* p = _infoPanel.get()) {
    p->_OnWillClose.add(engine::Delegate<void()>(this, &CharInfoPanel_ExplanationsManager::OnWholeCharPanelClosed));
    _subscribed = true;
  }
}

// The delegate is built again from the same object and method, so that it matches the one added in
// onStart.
void CharInfoPanel_ExplanationsManager::onDestroyed() {
  if (Char_InfoPanel* p = _infoPanel.get(); p && _subscribed)
    p->_OnWillClose.remove(engine::Delegate<void()>(this, &CharInfoPanel_ExplanationsManager::OnWholeCharPanelClosed));
}

void CharInfoPanel_ExplanationsManager::OnWholeCharPanelClosed() { ShowPanel_HideOthers(nullptr, 0, 0); }

void CharInfoPanel_ExplanationsManager::OnNextTouch(const TouchInfoRef& /*touch*/) {
  ShowPanel_HideOthers(nullptr, 0.15f, 0.15f);
}

void CharInfoPanel_ExplanationsManager::ShowPanel_HideOthers(ExplanationPopupPanel* panel_toShow, float open_duration,
                                                             float close_duration) {
  if (panel_toShow) {
    panel_toShow->FadeIn_ifNeeded(open_duration);
    if (TouchHelper* touch = TouchHelper::instance())
      touch->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &CharInfoPanel_ExplanationsManager::OnNextTouch));
  }
  // With a null panel_toShow every live popup in the list fades out. A shown popup must be in the
  // list, or nothing here will hide it again.
  for (const engine::Handle<ExplanationPopupPanel>& h : _fadablePanels) {
    ExplanationPopupPanel* p = h.get();
    if (p && p != panel_toShow) p->FadeOut_ifNeeded(close_duration);
  }
}

void CharInfoPanel_ExplanationsManager::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_fadablePanels", _fadablePanels);
  engine::field(v, "_infoPanel", _infoPanel);
}

}  // namespace hw
