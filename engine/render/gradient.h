// Gradient: colour keys and alpha keys along 0..1, each interpolated linearly and clamped outside
// its keys, for colours over a particle's life and along lines and trails. (Float curves are
// engine::Curve in engine/core/curve.h.)
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/curve.h"

namespace engine {
class FieldVisitor;
}

namespace engine {

struct ColorKey {
  glm::vec3 color{1};
  float time = 0;
  void describeFields(FieldVisitor& v);
};
struct AlphaKey {
  float alpha = 1;
  float time = 0;
  void describeFields(FieldVisitor& v);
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
  /// Content form: {"colorKeys": [{"color": [r, g, b], "time": t}], "alphaKeys": [{"alpha": a, "time": t}]}.
  void describeFields(FieldVisitor& v);

 private:
  std::vector<ColorKey> colorKeys_;
  std::vector<AlphaKey> alphaKeys_;
};

}  // namespace engine
