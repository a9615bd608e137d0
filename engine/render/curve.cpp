/*
 * Builds keyframe curves and colour gradients and samples them at a time. The constructors sort
 * the keys once, and both evaluate methods rely on that order to find the two keys around t. Curve
 * blends the pair with their tangents; Gradient runs one shared template over two tracks whose key
 * times are independent.
 */
#include "engine/render/curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys sharing a time keep the order given, which decides the side of the jump each
  // one is on.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::constant(float value) { return Curve({{0, value, 0, 0}, {1, value, 0, 0}}); }

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero; with slope 0 the curve is v0 up to that time and v1 after
  // it.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}); }

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Finds the first key later than t; the front check above ensures that a key precedes it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. With flat
  // tangents, 0 to 10 gives 1.5625 at s = 0.25.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
  std::stable_sort(colorKeys_.begin(), colorKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Gradient Gradient::twoColors(glm::vec4 a, glm::vec4 b) {
  return Gradient({{glm::vec3(a), 0}, {glm::vec3(b), 1}}, {{a.a, 0}, {b.a, 1}});
}

namespace {
template <class Key, class V, class Get>
V sampleKeys(const std::vector<Key>& keys, float t, V fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    // The first key at or after t ends the segment: with keys at 0, 0.5 and 1, t = 0.75 stops at i
    // = 2 with s = 0.5.
    if (t <= keys[i].time) {
      float dt = keys[i].time - keys[i - 1].time;
      float s = dt > 0 ? (t - keys[i - 1].time) / dt : 1;
      return glm::mix(get(keys[i - 1]), get(keys[i]), s);
    }
  }
  return get(keys.back());
}
}  // namespace

glm::vec4 Gradient::evaluate(float t) const {
  // Each track has its own fallback, so a gradient with colour keys alone is opaque.
  glm::vec3 c = sampleKeys(colorKeys_, t, glm::vec3(1), [](const ColorKey& k) { return k.color; });
  float a = sampleKeys(alphaKeys_, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
  return {c, a};
}

}  // namespace engine
