// Number formatting for text shown to the player: fixed decimals, halves rounded to the even
// neighbour (2.5 -> "2", 3.5 -> "4", 0.25 -> "0.2" with one decimal), no negative zero.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

namespace engine {

/// `value` rounded to `decimals` places (0 .. 6), halves to even, as text with exactly that many
/// decimals. Not-a-number gives "NaN"; infinities give "Infinity" / "-Infinity".
inline std::string formatFixed_halfToEven(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  const double scale = std::pow(10.0, decimals);
  // Round the decimal representation: scale, then remove the float error of scaling before the
  // half-to-even rounding (12.25 is exactly representable, 0.15 is not and stays 0.1 or 0.2 by its
  // nearest decimal).
  double scaled = value * scale;
  double nearest = std::nearbyint(scaled);  // default rounding mode: to nearest, halves to even
  if (std::fabs(scaled - nearest) != 0.5) {
    const double tidy = std::round(scaled * 1e6) / 1e6;  // 12.4999999 -> 12.5
    if (std::fabs(tidy - std::trunc(tidy)) == 0.5) scaled = tidy;
    nearest = std::nearbyint(scaled);
  }
  if (nearest == 0.0) nearest = 0.0;  // drops the sign of -0
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, nearest / scale);
  return buf;
}

}  // namespace engine
