// Curve: a keyframed float curve (cubic Hermite between keys, constant outside), as authored in
// content for tuning values, stat curves and clips.
//
// Storage: up to kInlineKeys keys sit inside the curve itself (constant and straight-line curves,
// and most authored ones), so making, copying or assigning such a curve allocates nothing; longer
// curves keep their keys on the heap, and a curve assigned no more keys than it has room for
// reuses that room (engine::SmallVector).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/core/small_vector.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  /// Keys held without heap storage.
  static constexpr uint32_t kInlineKeys = 2;

  Curve() = default;
  explicit Curve(std::span<const Keyframe> keys) { setKeys(keys); }
  explicit Curve(const std::vector<Keyframe>& keys) : Curve(std::span<const Keyframe>(keys)) {}
  explicit Curve(std::initializer_list<Keyframe> keys) : Curve(std::span<const Keyframe>(keys.begin(), keys.size())) {}

  /// A straight line from (t0, v0) to (t1, v1).
  static Curve linear(float t0, float v0, float t1, float v1);
  static Curve constant(float value);

  /// Value at time t: Hermite between neighbouring keys, the end values outside; 0 with no keys.
  float evaluate(float t) const;
  /// The keys in time order (keys at the same time in the order given).
  std::span<const Keyframe> keys() const { return keys_; }
  /// (The keys may be this curve's own.)
  void setKeys(std::span<const Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    sort();
  }
  void addKey(Keyframe k) {
    keys_.push_back(k);
    sort();
  }
  bool empty() const { return keys_.empty(); }
  float firstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }
  /// Keys the curve holds without allocating (kInlineKeys, or its heap room).
  uint32_t capacity() const { return static_cast<uint32_t>(keys_.capacity()); }

 private:
  void sort();
  SmallVector<Keyframe, kInlineKeys> keys_;
};

}  // namespace engine
