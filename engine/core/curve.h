// Curve: a keyframed float curve (cubic Hermite between keys, constant outside), as authored in
// content for tuning values, stat curves and clips.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { sort(); }
  /// A straight line from (t0, v0) to (t1, v1).
  static Curve linear(float t0, float v0, float t1, float v1);
  static Curve constant(float value);

  /// Value at time t: Hermite between neighbouring keys, the end values outside; 0 with no keys.
  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void setKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    sort();
  }
  void addKey(Keyframe k) {
    keys_.push_back(k);
    sort();
  }
  bool empty() const { return keys_.empty(); }
  float firstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  void sort();
  std::vector<Keyframe> keys_;
};

}  // namespace engine
