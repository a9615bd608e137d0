/*
 * Builds simple curves, keeps keys in time order and evaluates them by cubic Hermite
 * interpolation. Evaluation uses binary search, so it depends on sort() having run after each key
 * change.
 */
#include "engine/core/curve.h"

#include <algorithm>

namespace engine {

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  // Equal tangents at both ends reduce the cubic to a straight line. Equal times give slope 0
  // instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  const Keyframe keys[] = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
  return Curve(std::span<const Keyframe>(keys));
}

Curve Curve::constant(float value) {
  const Keyframe key{0, value, 0, 0};
  return Curve(std::span<const Keyframe>(&key, 1));
}

void Curve::sort() {
  // Keys almost always come in time order: checking first spares the merge sort's scratch buffer
  // (curves are read each time an effect using one is made).
  auto byTime = [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; };
  Keyframe* first = keys_.begin();
  Keyframe* last = keys_.end();
  if (!std::is_sorted(first, last, byTime)) std::stable_sort(first, last, byTime);
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  const Keyframe* first = keys_.begin();
  const Keyframe* last = keys_.end();
  if (t <= first->time) return first->value;
  if (t >= (last - 1)->time) return (last - 1)->value;
  // Finds the first key later than t; the end checks above leave a key on each side.
  const Keyframe* it = std::upper_bound(first, last, t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are per unit of time, hence the dt factors. At s = 0.5 the weights are 0.5, 0.125,
  // 0.5 and -0.125.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
