/*
 * Locates points in a baked tetrahedral mesh by stepping from one tetrahedron to the neighbour in
 * whose direction the point lies. setMesh is the gate: it runs checkMesh before storing anything,
 * and the walk relies on that when it indexes vertices and neighbours without testing them again.
 * The walk only reads the mesh; what carries over between calls is the tetrahedron index held by
 * the caller.
 */
#include "game/foundation/geometry/DelaunayMesh.h"

#include <cmath>

namespace hw {

int32_t DelaunayMeshTetra::getVertIx(int ix) const {
  switch (ix) {
    case 0:
      return _x_ix;
    case 1:
      return _y_ix;
    case 2:
      return _z_ix;
    case 3:
      return _w_ix;
    default:
      return -1;
  }
}

int32_t DelaunayMeshTetra::getNeighborIx(int ix) const {
  switch (ix) {
    case 0:
      return _x_neighborIx;
    case 1:
      return _y_neighborIx;
    case 2:
      return _z_neighborIx;
    case 3:
      return _w_neighborIx;
    default:
      return -1;
  }
}

int32_t DelaunayMeshTetra::vertIx_to_01234(int32_t wantedVertIx) const {
  if (_x_ix == wantedVertIx) return 0;
  if (_y_ix == wantedVertIx) return 1;
  if (_z_ix == wantedVertIx) return 2;
  if (_w_ix == wantedVertIx) return 3;
  return -1;
}

glm::vec3 DelaunayMesh::getVert(int vertIx) const {
  if (vertIx < 0 || vertIx >= vertsCount()) return glm::vec3(0);
  return _verts[vertIx];
}

bool DelaunayMesh::checkMesh(const std::vector<glm::vec3>& verts, const std::vector<DelaunayMeshTetra>& tetras,
                             int32_t centralTetra, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Sizes are widened to signed 64 bits so that the comparisons with int32_t indices, negative
  // ones included, stay signed.
  const auto nv = static_cast<int64_t>(verts.size());
  const auto nt = static_cast<int64_t>(tetras.size());
  for (int64_t t = 0; t < nt; ++t) {
    for (int k = 0; k < 4; ++k) {
      const int32_t v = tetras[t].getVertIx(k);
      if (v < 0 || v >= nv)
        return fail("tetrahedron " + std::to_string(t) + " uses vertex " + std::to_string(v) + " of " +
                    std::to_string(nv));
      const int32_t n = tetras[t].getNeighborIx(k);
      if (n < -1 || n >= nt)
        return fail("tetrahedron " + std::to_string(t) + " has neighbour " + std::to_string(n) + " of " +
                    std::to_string(nt));
    }
  }
  if (nt == 0 ? centralTetra != -1 : (centralTetra < 0 || centralTetra >= nt))
    return fail("central tetrahedron " + std::to_string(centralTetra) + " of " + std::to_string(nt));
  return true;
}

bool DelaunayMesh::setMesh(std::vector<glm::vec3> verts, std::vector<DelaunayMeshTetra> tetras, int32_t centralTetra,
                           bool bakeUpToDate, std::string* error) {
  // The check comes before the moves, so a refusal leaves the old mesh whole.
  if (!checkMesh(verts, tetras, centralTetra, error)) return false;
  _verts = std::move(verts);
  _tetras = std::move(tetras);
  _centralTetra = centralTetra;
  _bake_upToDate = bakeUpToDate;
  return true;
}

void DelaunayMesh::getCurrTetra_andBarycentric(int32_t& curTetIx_, glm::vec3 currPoint, glm::vec4& baryc_) const {
  if (_tetras.empty()) {
    curTetIx_ = -1;
    baryc_ = glm::vec4(0);
    return;
  }
  if (curTetIx_ < 0 || curTetIx_ >= tetrasCount()) curTetIx_ = _centralTetra;
  if (!std::isfinite(currPoint.x) || !std::isfinite(currPoint.y) || !std::isfinite(currPoint.z)) {
    baryc_ = glm::vec4(0);  // nothing to locate; the remembered tetrahedron stays
    return;
  }
  int32_t t = curTetIx_;
  for (int test = 0; test < kMaxWalkTests; ++test) {
    const DelaunayMeshTetra& T = _tetras[t];
    // The matrix yields the weights of x, y and z; the weight of w is what remains to 1. For b =
    // (0.5, 0.25, -0.25) the rest is 0.5, so the point lies beyond the face opposite z and the
    // walk goes on to _z_neighborIx.
    const glm::vec3 b = T._invMtx.Multiply(currPoint - _verts[T._w_ix]);
    const float b3 = ((1.0f - b.x) - b.y) - b.z;
    baryc_ = glm::vec4(b.x, b.y, b.z, b3);
    if (b.x >= 0 && b.y >= 0 && b.z >= 0 && b3 >= 0) {
      curTetIx_ = t;
      return;
    }
    int32_t n;
    // The smallest weight picks the face to cross. The comparisons are strict, so a tie goes to
    // the later slot: (-0.5, -0.5, 1, 1) leaves through y.
    if (b.x < b.y && b.x < b.z && b.x < b3)
      n = T._x_neighborIx;
    else if (b.y < b.z && b.y < b3)
      n = T._y_neighborIx;
    else if (b.z < b3)
      n = T._z_neighborIx;
    else
      n = T._w_neighborIx;
    if (n == -1) {
      curTetIx_ = t;
      return;
    }
    // The caller's index moves with every step, which is what lets a walk that runs out of tests
    // continue later.
    curTetIx_ = n;
    t = n;
  }
  baryc_ = glm::vec4(0);
}

}  // namespace hw
