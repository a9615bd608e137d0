// The UI sample screen: a camp-supplies panel (title text, a radial warmth gauge, a slider and
// a scroll list of supplies) on an overlay canvas over the demo scene. Built by --ui-sample and
// by the UI screenshot test; the panel sprites are generated, so it needs no image files.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace hw::demo {

/// Names of the sample's pieces, for tests that look for them.
inline constexpr const char* kUiSamplePanel = "Supplies Panel";
inline constexpr const char* kUiSampleGauge = "Warmth Gauge";
inline constexpr const char* kUiSampleSlider = "Ration Slider";
inline constexpr const char* kUiSampleList = "Supplies List";

/// A rounded rectangle sprite of `size` pixels: a fill with a soft vertical gradient (`top` to
/// `bottom`), a rim of `rim` pixels and anti-aliased corners of `radius`; nine-sliced by its corners.
std::shared_ptr<engine::ui::Sprite> roundedSprite(int size, float radius, float rim, glm::vec4 top, glm::vec4 bottom,
                                                  glm::vec4 rimColor);
/// A white anti-aliased ring between `inner` (a share of the half size) and the edge.
std::shared_ptr<engine::ui::Sprite> ringSprite(int size, float inner);

/// Builds the sample screen in `world` (the UI service is made when missing).
void buildUiSample(engine::World& world);

}  // namespace hw::demo
