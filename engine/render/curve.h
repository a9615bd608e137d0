// Curves and gradients: the value shapes that effects and particles are authored with.
// Curve: keyframes joined by cubic Hermite segments (tangents per key), clamped outside its keys.
// Gradient: colour keys and alpha keys, each interpolated linearly, clamped outside its keys.
#pragma once

#include <vector>

#include <glm/glm.hpp>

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
  /// Keys are sorted by time; an empty curve evaluates to 0.
  explicit Curve(std::vector<Keyframe> keys);

  static Curve constant(float value);
  /// A straight line between two keys (tangents equal to the slope).
  static Curve linear(float t0, float v0, float t1, float v1);
  /// An S shape between two keys (flat tangents).
  static Curve easeInOut(float t0, float v0, float t1, float v1);

  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

struct ColorKey {
  glm::vec3 color{1};
  float time = 0;
};
struct AlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  Gradient() = default;
  Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
  /// From `a` at 0 to `b` at 1 (colour and alpha).
  static Gradient twoColors(glm::vec4 a, glm::vec4 b);
  static Gradient constant(glm::vec4 c) { return twoColors(c, c); }

  /// Colour at t (0..1); white when there are no keys.
  glm::vec4 evaluate(float t) const;
  const std::vector<ColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<AlphaKey>& alphaKeys() const { return alphaKeys_; }

 private:
  std::vector<ColorKey> colorKeys_;
  std::vector<AlphaKey> alphaKeys_;
};

}  // namespace engine
