#include "game/combat/stats.h"

#include <cmath>

namespace hw {

std::optional<StatName> statName_fromString(std::string_view text) {
  for (StatName s : stats::ix_to_statName)
    if (statName_toString(s) == text) return s;
  return std::nullopt;
}

float expiryFrom(float now, float duration) {
  if (duration == kLastsUntilRemoved) return kLastsUntilRemoved;
  float e = now + duration;
  // A timed entry must never read as "until removed" by accident (for example now 0.5, duration -1.5).
  if (e == kLastsUntilRemoved) e = std::nextafter(kLastsUntilRemoved, -2.0f);
  return e;
}

}  // namespace hw
