/*
 * Turns a point into four vertex indices and weights, and marks the result usable only when a
 * caller can index its probe list with all four.
 */
#include "game/presentation/ProbeBlend.h"

namespace hw {

ProbeBlend locateForBlend(const DelaunayMesh& mesh, glm::vec3 point, int32_t& curTetraIx, size_t probeCount) {
  ProbeBlend b;
  mesh.getCurrTetra_andBarycentric(curTetraIx, point, b.weights);
  if (b.weights == glm::vec4(0) || curTetraIx < 0 || curTetraIx >= mesh.tetrasCount()) return b;
  const DelaunayMeshTetra& t = mesh.tetras()[static_cast<size_t>(curTetraIx)];
  b.verts[0] = t._x_ix;
  b.verts[1] = t._y_ix;
  b.verts[2] = t._z_ix;
  b.verts[3] = t._w_ix;
  b.usable = true;
  // A probe list shorter than the mesh's vertex list gives an unusable blend, not a read past its
  // end.
  for (int32_t v : b.verts)
    if (v < 0 || static_cast<size_t>(v) >= probeCount) b.usable = false;
  return b;
}

}  // namespace hw
