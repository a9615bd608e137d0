// The shared, seedable uniform random generator (one per process, as the game expects one
// shared source for its random picks). Tests and the headless runner seed it for reproducible runs.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x4865617274687761ull) : gen_(seed) {}

  void seed(uint64_t seed) { gen_.seed(seed); }
  /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  /// Uniform in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  /// Uniform double in [0, 1).
  double unit();
  /// Uniform double in (0, 1].
  double unitOpenAtZero() { return 1.0 - unit(); }
  uint64_t next() { return gen_(); }

  /// The process-wide shared generator.
  static Random& shared();

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
