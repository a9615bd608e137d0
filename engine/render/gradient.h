// Gradient: colour keys and alpha keys along 0..1, each interpolated linearly and clamped outside
// its keys, for colours over a particle's life and along lines and trails. (Float curves are
// engine::Curve in engine/core/curve.h.)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/curve.h"
#include "engine/core/small_vector.h"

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

/// A gradient made ready for many reads a frame (a particle system's colour over life): 0..1 in
/// kCells equal cells, each that lies within one colour segment and one alpha segment (no key
/// inside it) kept as a straight line, value = base + slope * t; the cells a key falls inside and
/// times outside 0..1 are evaluated from the gradient's keys. Its reads differ from
/// Gradient::evaluate by float rounding alone (under 1e-5 for colours in 0..1; a test compares
/// the two). Built from a gradient, and built again when that gradient's keys change (`current`
/// tells); it keeps a copy of the keys it was built from (up to 8 of each inside itself).
class GradientTable {
 public:
  static constexpr int kCells = 16;
  GradientTable() { build(Gradient()); }
  explicit GradientTable(const Gradient& g) { build(g); }
  void build(const Gradient& g);
  /// Whether the table was built from keys equal to `g`'s (bit for bit).
  bool current(const Gradient& g) const;
  /// `g` is the gradient the table is current for.
  glm::vec4 evaluate(const Gradient& g, float t) const {
    if (t >= 0.0f && t <= 1.0f) {
      const int cell = t >= 1.0f ? kCells - 1 : int(t * float(kCells));
      if (!(exact_ >> cell & 1u)) return base_[cell] + slope_[cell] * t;
    }
    return g.evaluate(t);
  }

 private:
  std::array<glm::vec4, kCells> base_{};
  std::array<glm::vec4, kCells> slope_{};
  uint32_t exact_ = 0;  // bit c: cell c is evaluated from the keys
  SmallVector<ColorKey, 8> colorKeys_;
  SmallVector<AlphaKey, 8> alphaKeys_;
};

/// The same for a float curve (a particle system's size over life): each of kCells equal cells of
/// 0..1 that lies within one Hermite piece keeps that piece as a cubic in the time from the cell's
/// start; the cells a key falls inside and times outside 0..1 are evaluated from the keys. Reads
/// differ from Curve::evaluate by float rounding alone (a test compares the two).
class CurveTable {
 public:
  static constexpr int kCells = 16;
  CurveTable() { build(Curve()); }
  explicit CurveTable(const Curve& c) { build(c); }
  void build(const Curve& c);
  bool current(const Curve& c) const;
  /// `c` is the curve the table is current for.
  float evaluate(const Curve& c, float t) const {
    if (t >= 0.0f && t <= 1.0f) {
      const int cell = t >= 1.0f ? kCells - 1 : int(t * float(kCells));
      if (!(exact_ >> cell & 1u)) {
        const glm::vec4& k = cubic_[cell];
        const float u = t - float(cell) * (1.0f / float(kCells));
        return ((k.w * u + k.z) * u + k.y) * u + k.x;
      }
    }
    return c.evaluate(t);
  }

 private:
  std::array<glm::vec4, kCells> cubic_{};  // (a, b, c, d): a + b u + c u^2 + d u^3
  uint32_t exact_ = 0;
  SmallVector<Keyframe, 8> keys_;
};

}  // namespace engine
