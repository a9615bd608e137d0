// CharInfoPanel_StatButton: a stat line's button; pressing it shows its explanation popup through
// the coordinator (0.15 s in, 0.15 s out for the others).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace hw {

class ExplanationPopupPanel;
class CharInfoPanel_ExplanationsManager;

class CharInfoPanel_StatButton : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> _localButton;
  engine::Handle<ExplanationPopupPanel> _panel;
  engine::Handle<CharInfoPanel_ExplanationsManager> _explanationPanelsManager;

  void OnPressed();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

}  // namespace hw
