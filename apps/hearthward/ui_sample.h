// The UI sample screen: a camp-supplies panel (title text, a radial warmth gauge, a slider and
// a scroll list of supplies) on an overlay canvas over the demo scene. Built by --ui-sample and
// by the UI screenshot test; the panel sprites are generated, so it needs no image files.
#pragma once

#include "engine/core/world.h"

namespace hw::demo {

/// Names of the sample's pieces, for tests that look for them.
inline constexpr const char* kUiSamplePanel = "Supplies Panel";
inline constexpr const char* kUiSampleGauge = "Warmth Gauge";
inline constexpr const char* kUiSampleSlider = "Ration Slider";
inline constexpr const char* kUiSampleList = "Supplies List";

/// Builds the sample screen in `world` (the UI service is made when missing).
void buildUiSample(engine::World& world);

}  // namespace hw::demo
