// A headless world with the game's frame driver, for tests: its own class-wide driver state, a
// Core (with CoreLate) and a player camera carrying the will-render relay, advanced in fixed 1/60 s
// frames. The class-wide state is declared first, so it outlives the world's objects.
#pragma once

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"

namespace hw::test {

struct GameWorld {
  CoreClassWide classWide;
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* coreObject = nullptr;
  engine::Camera* camera = nullptr;

  GameWorld() {
    classWide.setTimeWorld(&world);
    coreObject = world.createObject("Core");
    coreObject->addComponent<Core>();
    coreObject->addComponent<CoreLate>();
    engine::GameObject* cam = world.createObject("PlayerCamera");
    camera = cam->addComponent<engine::Camera>();
    cam->addComponent<NotifyCore_PlayerCameraWillRender>();
  }

  Core& core() { return *Core::instance(); }
  int64_t frame() { return Core::instance() ? Core::instance()->frameIx() : -1; }
  void run(int frames = 1) { driver.runFrames(frames); }
};

}  // namespace hw::test
