/*
 * Sums signed tetrahedron volumes over triangles and then sub-meshes; parts outside the solid
 * cancel only if the surface is closed and wound consistently.
 */
#include "game/foundation/geometry/GeometryFunctions.h"

namespace hw {

// For (1, 0, 0), (0, 1, 0), (0, 0, 1) the cross product is (1, 0, 0) and the result 0.166666;
// swapping two points flips the sign.
float GeometryFunctions::SignedVolumeOfTriangle(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3) {
  const glm::vec3 c(p2.y * p3.z - p2.z * p3.y, p2.z * p3.x - p2.x * p3.z, p2.x * p3.y - p2.y * p3.x);
  return glm::dot(p1, c) * 0.166666f;
}

float GeometryFunctions::getVolumeFromTris(std::span<const glm::vec3> verts, std::span<const int32_t> tris) {
  float sum = 0.0f;
  const auto nv = static_cast<int64_t>(verts.size());
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const int32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
    sum += SignedVolumeOfTriangle(verts[a], verts[b], verts[c]);
  }
  return sum;
}

float GeometryFunctions::getVolume_allSubMeshes(const MeshArrays* meshFilter) {
  if (!meshFilter) return 0.0f;
  float sum = 0.0f;
  for (const auto& sub : meshFilter->subMeshes) sum += getVolumeFromTris(meshFilter->vertices, sub);
  return sum;
}

}  // namespace hw
