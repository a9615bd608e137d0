// Smooth 2-D gradient noise for wobbles and shakes: continuous, with continuous first derivatives
// (quintic fade), the same value for the same point in every run (a fixed permutation, no shared
// random state), and 0.5 at every integer lattice point. Values lie in [0, 1].
#pragma once

namespace engine {

/// Gradient noise at (x, y), in [0, 1]. Non-finite input gives 0.5.
float perlinNoise(float x, float y);

}  // namespace engine
