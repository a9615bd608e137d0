/*
 * Names the device kind fixed at build time, and stands in for a browser by logging and
 * remembering addresses.
 */
#include "engine/core/system_shell.h"

#include "engine/core/log.h"

#ifndef HW_DEVICE_KIND
#define HW_DEVICE_KIND 0
#endif

namespace engine {

DeviceKind buildDeviceKind() { return static_cast<DeviceKind>(HW_DEVICE_KIND); }

const char* toString(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::ApplePhone: return "apple";
    case DeviceKind::AndroidPhone: return "android";
    // A value outside the enum, say HW_DEVICE_KIND 7, also ends as "desktop".
    case DeviceKind::Desktop: break;
  }
  return "desktop";
}

bool LoggingSystemShell::openUrl(const std::string& url) {
  if (url.empty()) {
    log::error("SystemShell: no address to open");
    return false;
  }
  log::info("SystemShell: would open " + url + " (no browser in this run)");
  // A refused empty address leaves lastUrl_ and opened_ as they were.
  lastUrl_ = url;
  ++opened_;
  return true;
}

}  // namespace engine
