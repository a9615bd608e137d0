// The headless runner: plays fixed-step frames of a scene without a window and prints a summary.
//
//   hearthward_headless [--frames N] [--scene NAME] [--seed S] [--data-dir DIR] [--quiet]
//
// Plays the named content scene ("Demo Field" by default) with the frame driver and the touch
// tracker, so the mean cost of a frame is that of a real scene. Frames are exactly 1/60 s, so two
// runs with the same arguments behave the same. Exit codes: 0 done, 1 the scene could not be
// loaded, 2 bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "apps/common/command_line.h"
#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"

namespace {

struct Options {
  long frames = 600;
  unsigned long long seed = 1;
  bool seedGiven = false;  // --seed also fixes the bell-curve generator, which else seeds from the clock
  bool quiet = false;
  std::string dataDir;
  std::string scene = "Demo Field";
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return false;
      long long frames = 0;
      if (!hw::cli::parseWhole("--frames", v, 0, std::numeric_limits<int>::max(), frames)) return false;
      o.frames = static_cast<long>(frames);
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      if (!hw::cli::parseSeed("--seed", v, o.seed)) return false;
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v || !hw::cli::parseFolder("--data-dir", v, o.dataDir)) return false;
    } else if (a == "--scene") {
      const char* v = value("--scene");
      if (!v) return false;
      o.scene = v;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: hearthward_headless [--frames N] [--scene NAME] [--seed S] [--data-dir DIR] [--quiet]\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  if (opt.quiet) engine::log::setStderrEnabled(false);
  hw::seedGameRandomness(opt.seed, opt.seedGiven);
  if (!opt.dataDir.empty()) engine::serialization::setDataFolderOverride(opt.dataDir);
  hw::registerGameTypes();
  hw::GameServices services;

  engine::World world;
  services.attach(world);
  engine::GameObject* core = world.createObject("Core");
  core->addComponent<hw::Core>();
  core->addComponent<hw::CoreLate>();
  world.createObject("Touch")->addComponent<hw::TouchHelper>();
  engine::content::SceneManager scenes(world);
  if (!scenes.loadScene(opt.scene)) {
    std::fprintf(stderr, "hearthward_headless: the scene \"%s\" could not be loaded (see the log)\n",
                 opt.scene.c_str());
    services.detach();
    return 1;
  }
  hw::CharacterAbility::Init();  // the ability framework's launch hook, after the first scene has loaded

  engine::FixedStepDriver driver(world);
  auto start = std::chrono::steady_clock::now();
  driver.runFrames(static_cast<int>(opt.frames));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  services.detach();
  std::printf("headless run: %ld frames, %.3f s of game time, %.3f us per frame, scene \"%s\"\n", opt.frames,
              world.clock().time, opt.frames > 0 ? seconds * 1e6 / static_cast<double>(opt.frames) : 0.0,
              opt.scene.c_str());
  return 0;
}
