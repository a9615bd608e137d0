// SystemShell: what the game asks of the device outside its own window: open an address in the
// system browser (or store), and the kind of device it runs on. A world service
// (World::service<SystemShell>()): the window app attaches the SDL one (engine/platform), the
// headless runner and tests the logging one, which only writes the address to the log. Quitting
// is World::quitRequested.
// The device kind is a build setting (CMake HW_DEVICE_KIND: desktop, apple or android; desktop by
// default), as a phone build is made for one store.
#pragma once

#include <string>

namespace engine {

enum class DeviceKind { Desktop = 0, ApplePhone = 1, AndroidPhone = 2 };

/// The kind this build was made for.
DeviceKind buildDeviceKind();
const char* toString(DeviceKind kind);

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  virtual DeviceKind deviceKind() const { return buildDeviceKind(); }
  /// Opens `url` in the system browser. False, with a log line, when the address is empty or the
  /// system refused it.
  virtual bool openUrl(const std::string& url) = 0;
};

/// Opens nothing: each address goes to the log (info) and is kept for tests.
class LoggingSystemShell final : public SystemShell {
 public:
  LoggingSystemShell() : kind_(buildDeviceKind()) {}
  explicit LoggingSystemShell(DeviceKind kind) : kind_(kind) {}
  DeviceKind deviceKind() const override { return kind_; }
  bool openUrl(const std::string& url) override;
  const std::string& lastUrl() const { return lastUrl_; }
  int opened() const { return opened_; }

 private:
  DeviceKind kind_;
  std::string lastUrl_;
  int opened_ = 0;
};

}  // namespace engine
