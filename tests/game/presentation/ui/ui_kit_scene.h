// A world with the frame driver and an overlay canvas, for the presentation kit's UI tests.
#pragma once

#include <string>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"

namespace hw::testing {

// The order of the members matters: the driver is built from the world, so the world must come
// before it. Destruction runs in reverse, so the driver goes before the world, and classWide
// outlives both.
struct KitScene {
  CoreClassWide classWide;
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* canvasGo = nullptr;
  Core* core = nullptr;

  explicit KitScene(int w = 1000, int h = 500) {
    // Done before the first object is created, so components added below already find the time
    // world set.
    classWide.setTimeWorld(&world);
    world.screenWidth = w;
    world.screenHeight = h;
    auto* coreGo = world.createObject("core");
    core = coreGo->addComponent<Core>();
    coreGo->addComponent<CoreLate>();
    engine::ui::UiSystem::ensure(world);
    canvasGo = world.createObject("Canvas");
    canvasGo->addComponent<engine::ui::RectTransform>();
    canvasGo->addComponent<engine::ui::Canvas>();
    // Refreshes the canvases at once, so a test can use the canvas before it has run a frame.
    engine::ui::UiSystem::ensure(world).refreshCanvases();
  }

  engine::ui::RectTransform* rect(const std::string& name, engine::GameObject* parent = nullptr,
                                  glm::vec2 size = {100, 100}) {
    // Without a parent the rectangle goes under the canvas, not at the world's root.
    auto* rt = world.createObject(name, parent ? parent : canvasGo)->addComponent<engine::ui::RectTransform>();
    rt->setSizeDelta(size);
    return rt;
  }
  engine::tween::TweenRunner& tweens() { return engine::tween::TweenRunner::ensure(world); }
};

}  // namespace hw::testing
