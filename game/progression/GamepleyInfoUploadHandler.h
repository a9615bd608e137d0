// GamepleyInfoUploadHandler: the panel that would upload notable gameplay information and shows
// the upload's progress on its bar. Uploading does nothing in this version; the progress handler
// reads the service's two known replies ("player needs to register" empties the bar, "updated the
// entries" fills it) and logs any other.
#pragma once

#include <string>

#include "game/progression/UploaderPanelHandler.h"

namespace hw {

class GamepleyInfoUploadHandler : public UploaderPanelHandler {
 public:
  static constexpr const char* kNeedsRegister = "player needs to register";
  static constexpr const char* kUpdated = "updated the entries";

  /// Does nothing in this version.
  void tryUploadGameplayInfo() {}
  /// The client's observer of the upload's connection.
  void progressOfConnection(float progress, const std::string& message, bool was_error);
};

}  // namespace hw
