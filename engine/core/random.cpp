#include "engine/core/random.h"

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // Inclusive on both ends like the engine this replaces: draw on a fine integer grid.
  constexpr uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<uint32_t> d(0, kSteps);
  float t = static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

double Random::unit() {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(gen_);
}

Random& Random::shared() {
  static Random r;
  return r;
}

}  // namespace engine
