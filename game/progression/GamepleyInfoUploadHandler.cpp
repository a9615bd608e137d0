/*
 * Turns the progress reports of an upload connection into a bar position: values below 1 move the
 * bar, while 1 or more ends the observation and the reply text decides between an empty and a full
 * bar.
 */
#include "game/progression/GamepleyInfoUploadHandler.h"

#include "engine/core/log.h"
#include "game/progression/CoreNetwork.h"

namespace hw {

void GamepleyInfoUploadHandler::progressOfConnection(float progress, const std::string& message, bool was_error) {
  std::string text = message;
  e_backslashes(text);
  if (progress < 1) {
    adjustLoadbar(was_error ? 0 : progress);
    return;
  }
  if (CoreNetwork* client = CoreNetwork::instance())
    client->DisconnectConnProgressDelegate(
        ConnProgressObserverDelegate(this, &GamepleyInfoUploadHandler::progressOfConnection));
  _connIsUploading = false;
  if (text == kNeedsRegister) {
    adjustLoadbar(0);
  } else if (text == kUpdated) {
    adjustLoadbar(1);
  } else {
    // The logged reply is cut to 300 bytes and its control bytes are replaced, so a line break in
    // it cannot split the log entry.
    std::string shown = text.substr(0, 300);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    engine::log::warning("GamepleyInfoUploadHandler: unexpected reply of the service: " + shown);
    adjustLoadbar(0);
  }
}

}  // namespace hw
