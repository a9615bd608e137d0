// TouchInfo: one live touch as the touch tracker sees it, from the frame the finger is first seen
// until it lifts. Shared (std::shared_ptr) by the tracker and every subscriber that keeps it; the
// same object for the whole life of the touch, and still readable after it ended.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"

namespace hw {

class TouchInfo {
 public:
  /// The platform's finger id; -1, -2, -3 for the left, right and middle mouse button.
  int32_t touchID = -9999;
  /// Unscaled time (seconds) at which the tracker first saw the touch.
  float startTime_unscaled = 0;
  /// Screen position in pixels when first seen.
  glm::vec2 start_pixelPos{0};
  /// Latest screen position in pixels (the last frame in which the finger was active).
  glm::vec2 mostRecent_pixelPos{0};
  /// Length of the path travelled so far, in screen widths.
  float totalMovedDist_rel_screenWidth = 0;

  TouchInfo() = default;
  /// Start and latest position take `pixelPos`; `screenDpi` is the screen's dots per inch
  /// (<= 0 when the platform does not know it: kFallbackDpi is used then).
  TouchInfo(int32_t touchID, glm::vec2 pixelPos, float startTime_unscaled, float screenDpi);

  /// Straight distance from the start to the latest position, in inches.
  float startPosToRecent_inchesMoved() const;

  static constexpr float kFallbackDpi = 96;

 private:
  float _screenDpi = kFallbackDpi;
};

using TouchInfoRef = std::shared_ptr<TouchInfo>;

/// The callback type of every touch subscription. Two are equal when bound to the same object and
/// the same operation.
using TouchInfoArg_FuncPtr = engine::Delegate<void(const TouchInfoRef& touch)>;

}  // namespace hw
