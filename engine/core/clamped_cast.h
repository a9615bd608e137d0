// Float to whole number without undefined behaviour: a float outside the target type's range (or
// not a number) converted with a plain cast is undefined, and authored or computed floats (content
// parameters, upgrade sums, counters) can be anything.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace engine {

/// `x` truncated toward zero, held to I's range: values beyond it give I's limit, NaN gives 0.
/// Use it wherever a float becomes a count, an index or a sum of whole units.
template <std::integral I, std::floating_point F>
constexpr I clampedTrunc(F x) {
  if (std::isnan(x)) return I{0};
  // The limits as long double are exact for every integral type up to 64 bits.
  const long double v = static_cast<long double>(x);
  if (v <= static_cast<long double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<long double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

/// `x` rounded to the nearest whole number (halves to the even neighbour, the default rounding
/// mode), held to I's range; NaN gives 0.
template <std::integral I, std::floating_point F>
I clampedRound(F x) {
  return clampedTrunc<I>(std::nearbyint(x));
}

}  // namespace engine
