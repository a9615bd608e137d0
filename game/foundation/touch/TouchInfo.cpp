/*
 * Records one touch and measures its straight travel in inches; the constructor keeps the divisor
 * finite and above zero by falling back to a fixed dpi.
 */
#include "game/foundation/touch/TouchInfo.h"

#include <cmath>

namespace hw {

TouchInfo::TouchInfo(int32_t touchID_, glm::vec2 pixelPos, float startTime, float screenDpi)
    : touchID(touchID_),
      startTime_unscaled(startTime),
      start_pixelPos(pixelPos),
      mostRecent_pixelPos(pixelPos),
      _screenDpi(std::isfinite(screenDpi) && screenDpi > 0 ? screenDpi : kFallbackDpi) {}

float TouchInfo::startPosToRecent_inchesMoved() const {
  return glm::length(mostRecent_pixelPos - start_pixelPos) / _screenDpi;
}

}  // namespace hw
