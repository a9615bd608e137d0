// Ours: a project helper, not one of the game's given classes.
// ProbeBlend: the step both colour-probe sets share: locate a point in the baked tetrahedral mesh
// (walking on from the tetrahedron found last) and name the four weighted vertices whose probes
// are blended.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "game/foundation/geometry/DelaunayMesh.h"

namespace hw {

struct ProbeBlend {
  int32_t verts[4] = {-1, -1, -1, -1};
  glm::vec4 weights{0};
  /// False when the walk gave up (all four weights 0) or a vertex has no probe.
  bool usable = false;
};

/// Locates `point` from `curTetraIx` (updated in place) and names the four weighted vertices;
/// `probeCount` is the length of the probe list they index.
ProbeBlend locateForBlend(const DelaunayMesh& mesh, glm::vec3 point, int32_t& curTetraIx, size_t probeCount);

}  // namespace hw
