// CharInfoPanel_ExplanationsManager: shows at most one explanation popup of the monster
// information panel. A shown popup stays until the next touch anywhere; closing the panel hides
// every popup at once.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/touch/TouchInfo.h"

namespace hw {

class Char_InfoPanel;
class ExplanationPopupPanel;

class CharInfoPanel_ExplanationsManager : public engine::Component {
 public:
  std::vector<engine::Handle<ExplanationPopupPanel>> _fadablePanels;
  engine::Handle<Char_InfoPanel> _infoPanel;

  /// Fades `panel_toShow` in (when given) and every other popup out.
  void ShowPanel_HideOthers(ExplanationPopupPanel* panel_toShow, float open_duration, float close_duration);
  void OnWholeCharPanelClosed();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
  void onDestroyed() override;

 private:
  void OnNextTouch(const TouchInfoRef& touch);
  bool _subscribed = false;
};

}  // namespace hw
