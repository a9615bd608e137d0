// AndroidInstall_VerifyHasObb: the pre-welcome scene's one job. On its first frame it looks up the
// packaged marker template ("Packaged Content Marker", stored with the rest of the templates):
// when it is there the welcome scene ("Welcome") loads in place of this one; when it is missing the
// game's packaged content is incomplete, and a message with a single button that quits is shown
// instead (nothing else runs).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace hw {

class AndroidInstall_VerifyHasObb : public engine::Component {
 public:
  static constexpr const char* kMarkerTemplate = "Packaged Content Marker";
  static constexpr const char* kWelcomeScene = "Welcome";
  static constexpr const char* kMissingMessage =
      "Some of the game's files are missing, so Hearthward cannot start.\nPlease install the game again.";

  /// The message shown when the marker is missing, and its quit button (made when needed).
  engine::Handle<engine::GameObject> _message_pannel;
  engine::Handle<engine::ui::Button> _confirmButton;
  bool _firstUpdateInvoked = false;

  /// The marker template's name (tests point it elsewhere).
  std::string _markerName = kMarkerTemplate;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onUpdate() override;

 private:
  void showMessage();
};

}  // namespace hw
