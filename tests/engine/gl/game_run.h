// Running the game binary for a screenshot test: a unique temporary folder per run, the two
// display set-ups (Xvfb, which the set-up installs, and SDL's offscreen driver), and the exit code.
// A run that cannot reach a display or a GL context is a failure, never a skip: the game exits 3
// without a display and 4 without a usable OpenGL context, and both mean the set-up or the
// rendering path is broken.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace hw::test {

namespace fs = std::filesystem;

inline bool onPath(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

/// The launcher that starts the game under a virtual X server. xvfb-run's search for a free
/// display number is not atomic: two runs started together can pick the same number, and one of
/// them fails to start its server. Each test process therefore starts its search at a number of
/// its own (ctest runs every test in a process of its own); `attempt` moves it for a second try.
/// SDL is told to take its X11 driver: under Xvfb that is the only right one, and a failing
/// connection then reports SDL's X11 error instead of falling through to the offscreen driver.
inline std::string xvfbLauncher(int attempt = 0) {
  int first = 100 + static_cast<int>((::getpid() + 7919 * attempt) % 20000);
  return "xvfb-run -a -n " + std::to_string(first) + " -s \"-screen 0 1280x720x24\" env SDL_VIDEODRIVER=x11";
}
/// The launcher that starts the game with SDL's offscreen driver (Mesa, no X server).
inline std::string offscreenLauncher() { return "SDL_VIDEODRIVER=offscreen"; }

/// Runs `launcher game args` with the output going to `log`; the game's exit code, or -1 when it
/// could not be run or did not exit normally.
inline int runGame(const std::string& launcher, const std::string& args, const fs::path& log) {
  std::string cmd = launcher + " \"" HW_GAME_EXE "\" " + args + " > \"" + log.string() + "\" 2>&1";
  int status = std::system(cmd.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

/// Explains an exit code of the game for a failure message.
inline std::string exitMeaning(int rc) {
  switch (rc) {
    case 0:
      return "done";
    case 1:
      return "the screenshot could not be written";
    case 2:
      return "bad arguments";
    case 3:
      return "no display";
    case 4:
      return "no usable OpenGL context";
    default:
      return "did not run or crashed";
  }
}

}  // namespace hw::test
