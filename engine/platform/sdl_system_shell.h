// SdlSystemShell: the system shell of the window app: addresses open through SDL_OpenURL (the
// desktop's default browser, a phone's browser or store).
#pragma once

#include "engine/core/system_shell.h"

namespace engine::platform {

class SdlSystemShell final : public SystemShell {
 public:
  bool openUrl(const std::string& url) override;
};

}  // namespace engine::platform
