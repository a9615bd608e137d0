// A small overlay canvas in a world with its UI service, for the UI tests.
#pragma once

#include <string>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui::testing {

struct UiScene {
  World world;
  FixedStepDriver driver{world};
  GameObject* canvasGo = nullptr;
  Canvas* canvas = nullptr;

  explicit UiScene(int w = 800, int h = 600) {
    world.screenWidth = w;
    world.screenHeight = h;
    UiSystem::ensure(world);
    canvasGo = world.createObject("Canvas");
    canvasGo->addComponent<RectTransform>();
    canvas = canvasGo->addComponent<Canvas>();
    auto* scaler = canvasGo->addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
    UiSystem::ensure(world).refreshCanvases();
  }

  /// A child rectangle; `stretch` fills the parent.
  RectTransform* rect(const std::string& name, GameObject* parent, bool stretch = false) {
    GameObject* go = world.createObject(name, parent ? parent : canvasGo);
    auto* rt = go->addComponent<RectTransform>();
    if (stretch) {
      rt->setAnchors({0, 0}, {1, 1});
      rt->setSizeDelta({0, 0});
    }
    return rt;
  }
};

/// The top-left corner of `child` relative to the top-left corner of `parent`, in world units.
inline glm::vec2 topLeftIn(const RectTransform& child, const RectTransform& parent) {
  glm::vec3 c = child.worldCorners()[1], p = parent.worldCorners()[1];
  return {c.x - p.x, c.y - p.y};
}

}  // namespace engine::ui::testing
