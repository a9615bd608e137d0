// LineWebMesh_Cache: one mesh built from many straight segments, each a copy of one template mesh
// whose z axis is stretched along the segment and whose cross-section is scaled by 0.1.
//
// Rules: every segment must use the same template (V vertices, N normals, T triangle indices);
// segment k occupies vertices k*V.., normals k*N.. and indices k*T... Segment indices outside the
// cache are ignored. Normals are mapped with the inverse transpose of the placement's linear part
// and normalised, so they stay perpendicular to the stretched surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "game/foundation/geometry/MeshArrays.h"

namespace hw {

class LineWebMesh_Cache {
 public:
  /// Translation p1, look rotation along p2 - p1 with the world's up, scale (0.1, 0.1, |p2 - p1|).
  static glm::mat4 segmentPlacement(glm::vec3 p1, glm::vec3 p2);

  void AddLine(const MeshArrays& lineMesh, glm::vec3 p1, glm::vec3 p2);
  void SubstituteLine(const MeshArrays& lineMesh, int lineIx, glm::vec3 newP1, glm::vec3 newP2);
  void RmvLine(const MeshArrays& lineMesh, int line_ix);
  void ClearLines(MeshArrays& meshToChange);
  void ApplyToMesh(MeshArrays& meshToChange) const;

  /// Every point mapped by `trs` as an affine point.
  static std::vector<glm::vec3> vert_to_world(const glm::mat4& trs, const std::vector<glm::vec3>& verts);
  /// Every normal mapped by the inverse transpose of `trs`'s linear part (no translation) and
  /// normalised; a singular placement (zero-length segment) maps by its cofactors, never to NaN.
  static std::vector<glm::vec3> norm_to_world(const glm::mat4& trs, const std::vector<glm::vec3>& normals);

  const std::vector<glm::vec3>& verts() const { return _verts; }
  const std::vector<glm::vec3>& normals() const { return _normals; }
  const std::vector<int32_t>& tris() const { return _tris; }

 private:
  static std::vector<int32_t> templateTris(const MeshArrays& lineMesh);

  std::vector<glm::vec3> _verts;
  std::vector<glm::vec3> _normals;
  std::vector<int32_t> _tris;
};

}  // namespace hw
