/*
 * Passes an address to SDL_OpenURL and logs the outcome; an empty address is refused before SDL is
 * asked, and either failure returns false.
 */
#include "engine/platform/sdl_system_shell.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine::platform {

bool SdlSystemShell::openUrl(const std::string& url) {
  if (url.empty()) {
    log::error("SystemShell: no address to open");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    log::error("SystemShell: the system could not open " + url + ": " + SDL_GetError());
    return false;
  }
  log::info("SystemShell: opened " + url);
  return true;
}

}  // namespace engine::platform
