#include "engine/core/noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// A fixed shuffle of 0..255 (made once by an xorshift walk, so it needs no table to be typed in).
constexpr std::array<uint8_t, 512> makePermutation() {
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
  uint32_t s = 0x9E3779B9u;
  for (int i = 255; i > 0; --i) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    const int j = static_cast<int>(s % static_cast<uint32_t>(i + 1));
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
  std::array<uint8_t, 512> out{};
  for (int i = 0; i < 512; ++i) out[i] = p[i & 255];
  return out;
}

constexpr std::array<uint8_t, 512> kPerm = makePermutation();

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

/// Dot product of one of eight unit-ish gradients with the offset (x, y).
float grad(uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float perlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  // The lattice repeats every 256 cells; wrap in double so large coordinates keep their cell.
  const int xi = static_cast<int>(std::fmod(static_cast<double>(fx), 256.0) + 256.0) & 255;
  const int yi = static_cast<int>(std::fmod(static_cast<double>(fy), 256.0) + 256.0) & 255;
  const float xf = x - fx, yf = y - fy;
  const float u = fade(xf), v = fade(yf);
  const uint8_t aa = kPerm[kPerm[xi] + yi], ab = kPerm[kPerm[xi] + yi + 1];
  const uint8_t ba = kPerm[kPerm[xi + 1] + yi], bb = kPerm[kPerm[xi + 1] + yi + 1];
  const float x1 = std::lerp(grad(aa, xf, yf), grad(ba, xf - 1.0f, yf), u);
  const float x2 = std::lerp(grad(ab, xf, yf - 1.0f), grad(bb, xf - 1.0f, yf - 1.0f), u);
  // The raw value lies in [-1, 1] for these gradients; map to [0, 1].
  const float n = std::lerp(x1, x2, v);
  return std::clamp(0.5f * (n + 1.0f), 0.0f, 1.0f);
}

}  // namespace engine
