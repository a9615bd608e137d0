// GeometryFunctions: the signed volume of a closed triangle mesh (sum of the signed volumes of the
// tetrahedra its triangles span with the origin). The sign follows the winding.
#pragma once

#include <cstdint>
#include <span>

#include <glm/glm.hpp>

#include "game/foundation/geometry/MeshArrays.h"

namespace hw {

class GeometryFunctions {
 public:
  GeometryFunctions() = delete;

  /// p1 . (p2 x p3) x 0.166666 (a little below one sixth).
  static float SignedVolumeOfTriangle(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3);
  /// Sum over the index triples in order. A trailing incomplete triple, and a triangle with an
  /// index outside `verts`, are skipped.
  static float getVolumeFromTris(std::span<const glm::vec3> verts, std::span<const int32_t> tris);
  /// Sum over the sub-meshes in order, in the mesh's own space; 0 without a mesh.
  static float getVolume_allSubMeshes(const MeshArrays* meshFilter);
};

}  // namespace hw
