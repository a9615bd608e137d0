// SettingsPanel_UI: the settings screen's window and the button that opens it. The button shows
// while the game is paused on the main scroller's gameplay page (the settings are changed from the
// pause); a press opens the window, its close button (or the pause ending, or another page) closes
// it. The widgets live on the window's controls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace hw {

class SettingsPanel_UI : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _openButtonObj;  ///< shown while paused
  engine::Handle<engine::ui::Button> _openButton;
  engine::Handle<engine::ui::Button> _closeButton;
  engine::Handle<engine::GameObject> _window;

  void Open();
  void Close();
  bool isOpen() const;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void Step();
};

}  // namespace hw
