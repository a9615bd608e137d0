// The headless runner: plays fixed-step frames of a scene without a window and prints a summary.
//
//   hearthward_headless [--frames N] [--seed S] [--data-dir DIR] [--quiet]
//
// Frames are exactly 1/60 s, so two runs with the same arguments behave the same.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"

namespace {

struct Options {
  long frames = 600;
  unsigned long long seed = 1;
  bool quiet = false;
  std::string dataDir;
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
      char* end = nullptr;
      o.frames = std::strtol(v, &end, 10);
      if (!end || *end || o.frames < 0) {
        std::fprintf(stderr, "--frames takes a whole number >= 0, not %s\n", v);
        return false;
      }
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      o.seed = std::strtoull(v, nullptr, 10);
    } else if (a == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return false;
      o.dataDir = v;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: hearthward_headless [--frames N] [--seed S] [--data-dir DIR] [--quiet]\n");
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
  engine::Random::shared().seed(opt.seed);
  if (!opt.dataDir.empty()) engine::serialization::setDataFolderOverride(opt.dataDir);
  hw::registerGameTypes();
  hw::GameServices services;

  engine::World world;
  services.attach(world);
  engine::GameObject* core = world.createObject("Core");
  core->addComponent<hw::Core>();
  core->addComponent<hw::CoreLate>();
  engine::GameObject* cam = world.createObject("Player Camera");
  cam->addComponent<engine::Camera>();
  cam->addComponent<hw::NotifyCore_PlayerCameraWillRender>();
  world.createObject("Touch")->addComponent<hw::TouchHelper>();
  hw::CharacterAbility::Init();  // the ability framework's launch hook (the headless run loads no scene)

  engine::FixedStepDriver driver(world);
  auto start = std::chrono::steady_clock::now();
  driver.runFrames(static_cast<int>(opt.frames));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  services.detach();
  std::printf("headless run: %ld frames, %.3f s of game time, %.3f us per frame\n", opt.frames, world.clock().time,
              opt.frames > 0 ? seconds * 1e6 / static_cast<double>(opt.frames) : 0.0);
  return 0;
}
