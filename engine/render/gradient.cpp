#include "engine/render/gradient.h"

#include <algorithm>

#include "engine/core/fields.h"

namespace engine {

namespace {
// Keys in time order, keys at the same time kept in the order given. Keys almost always come in
// order: checking first spares the merge sort's scratch buffer (effects read their gradients each
// time one is made).
template <class Key>
void sortByTime(std::vector<Key>& keys) {
  auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
  if (!std::is_sorted(keys.begin(), keys.end(), byTime)) std::stable_sort(keys.begin(), keys.end(), byTime);
}
}  // namespace

Gradient::Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
  sortByTime(colorKeys_);
  sortByTime(alphaKeys_);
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
  glm::vec3 c = sampleKeys(colorKeys_, t, glm::vec3(1), [](const ColorKey& k) { return k.color; });
  float a = sampleKeys(alphaKeys_, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
  return {c, a};
}

void ColorKey::describeFields(FieldVisitor& v) {
  field(v, "color", color);
  field(v, "time", time);
}

void AlphaKey::describeFields(FieldVisitor& v) {
  field(v, "alpha", alpha);
  field(v, "time", time);
}

void Gradient::describeFields(FieldVisitor& v) {
  field(v, "colorKeys", colorKeys_);
  field(v, "alphaKeys", alphaKeys_);
  if (v.isReading()) *this = Gradient(std::move(colorKeys_), std::move(alphaKeys_));  // keys in time order
}

}  // namespace engine
