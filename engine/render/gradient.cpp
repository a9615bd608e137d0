#include "engine/render/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {
// The segment of `keys` that holds all of [lo, hi] as one straight piece, as (first key, last key)
// indices (equal for a constant piece: before the first key, after the last, or no keys), or
// false when a key lies strictly inside.
template <class Key>
bool pieceOver(const std::vector<Key>& keys, float lo, float hi, size_t& from, size_t& to) {
  for (const Key& k : keys)
    if (!std::isfinite(k.time)) return false;
  if (keys.empty() || hi <= keys.front().time) {
    from = to = 0;
    return true;
  }
  if (lo >= keys.back().time) {
    from = to = keys.size() - 1;
    return true;
  }
  for (size_t k = 0; k < keys.size(); ++k) {
    const float t = keys[k].time;
    if (!std::isfinite(t) || (t > lo && t < hi)) return false;
    // Two keys at one time make a step, whose value at that very time the keys decide.
    if (k + 1 < keys.size() && keys[k + 1].time == t && t >= lo && t <= hi) return false;
  }
  // No key inside: [lo, hi] lies between two neighbouring keys (the last with time <= lo, and the next).
  size_t i = 1;
  while (i < keys.size() && keys[i].time <= lo) ++i;
  from = i - 1;
  to = i;
  return true;
}

template <class Key, class V, class Get>
void line(const std::vector<Key>& keys, size_t from, size_t to, V fallback, Get get, V& base, V& slope) {
  if (keys.empty()) {
    base = fallback;
    slope = V(0);
    return;
  }
  const float dt = keys[to].time - keys[from].time;
  if (from == to || !(dt > 0)) {
    base = get(keys[to]);
    slope = V(0);
    return;
  }
  slope = (get(keys[to]) - get(keys[from])) / dt;
  base = get(keys[from]) - slope * keys[from].time;
}
}  // namespace

void GradientTable::build(const Gradient& g) {
  colorKeys_.assign(g.colorKeys().begin(), g.colorKeys().end());
  alphaKeys_.assign(g.alphaKeys().begin(), g.alphaKeys().end());
  exact_ = 0;
  for (int c = 0; c < kCells; ++c) {
    const float lo = float(c) / float(kCells), hi = float(c + 1) / float(kCells);
    size_t c0 = 0, c1 = 0, a0 = 0, a1 = 0;
    if (!pieceOver(g.colorKeys(), lo, hi, c0, c1) || !pieceOver(g.alphaKeys(), lo, hi, a0, a1)) {
      exact_ |= 1u << c;
      base_[c] = slope_[c] = glm::vec4(0);
      continue;
    }
    glm::vec3 cb, cs;
    float ab, as;
    line(g.colorKeys(), c0, c1, glm::vec3(1), [](const ColorKey& k) { return k.color; }, cb, cs);
    line(g.alphaKeys(), a0, a1, 1.0f, [](const AlphaKey& k) { return k.alpha; }, ab, as);
    base_[c] = glm::vec4(cb, ab);
    slope_[c] = glm::vec4(cs, as);
  }
}

bool GradientTable::current(const Gradient& g) const {
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  return same(g.colorKeys(), colorKeys_) && same(g.alphaKeys(), alphaKeys_);
}

void CurveTable::build(const Curve& c) {
  const std::span<const Keyframe> keys = c.keys();
  keys_.assign(keys.begin(), keys.end());
  exact_ = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const float lo = float(cell) / float(kCells), hi = float(cell + 1) / float(kCells);
    glm::vec4& k = cubic_[cell];
    k = glm::vec4(0);
    bool straight = true;  // one piece over the whole cell
    for (size_t i = 0; i < keys.size() && straight; ++i) {
      const float t = keys[i].time;
      if (!std::isfinite(t) || (t > lo && t < hi)) straight = false;
      if (i + 1 < keys.size() && keys[i + 1].time == t && t >= lo && t <= hi) straight = false;  // a step
    }
    if (!straight) {
      exact_ |= 1u << cell;
      continue;
    }
    if (keys.empty()) continue;  // 0
    if (hi <= keys.front().time) {
      k.x = keys.front().value;
      continue;
    }
    if (lo >= keys.back().time) {
      k.x = keys.back().value;
      continue;
    }
    size_t i = 1;
    while (i < keys.size() && keys[i].time <= lo) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float dt = b.time - a.time;
    if (!(dt > 0)) {
      exact_ |= 1u << cell;
      continue;
    }
    // The Hermite piece as A + B s + C s^2 + D s^3 in s = (t - a.time) / dt, then in u = t - lo
    // (s = s0 + u / dt) by its derivatives at s0.
    const double v0 = a.value, v1 = b.value, m0 = double(dt) * a.outTangent, m1 = double(dt) * b.inTangent;
    const double A = v0, B = m0, C = -3 * v0 - 2 * m0 + 3 * v1 - m1, D = 2 * v0 + m0 - 2 * v1 + m1;
    const double s0 = (double(lo) - a.time) / dt, q = 1.0 / dt;
    k.x = float(A + s0 * (B + s0 * (C + s0 * D)));
    k.y = float((B + s0 * (2 * C + 3 * D * s0)) * q);
    k.z = float((C + 3 * D * s0) * q * q);
    k.w = float(D * q * q * q);
  }
}

bool CurveTable::current(const Curve& c) const {
  const std::span<const Keyframe> keys = c.keys();
  return keys.size() == keys_.size() &&
         (keys.empty() || std::memcmp(keys.data(), keys_.data(), keys.size() * sizeof(Keyframe)) == 0);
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
