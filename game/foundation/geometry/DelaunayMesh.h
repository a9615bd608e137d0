// DelaunayMesh: point location with barycentric weights in a baked tetrahedral mesh over a set of
// probe points (world space).
//
// Rules: the mesh is baked by the authoring tools (tools/geometry_bake) and loaded from content;
// at run time nothing changes it. A sampler keeps the index of the tetrahedron it found last and
// passes it back each frame; the walk tests at most 10 tetrahedra, so its cost per frame is
// bounded. The walk never reads outside the mesh: setMesh refuses meshes whose indices point
// outside their lists, and a start index outside the mesh starts from the central tetrahedron.
//
// Also here: DelaunayMeshTetra (one tetrahedron with its neighbours and weight matrix),
// NotNeighborsPair (an unordered index pair), IDelaunayMesh_EventReceiver (how the authoring tools
// tell per-vertex data about edits) and DelaunayMesh_EditorHelperMark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "game/foundation/geometry/Matrix3x3.h"

namespace hw {

struct DelaunayMeshTetra {
  int32_t _x_ix = -1, _y_ix = -1, _z_ix = -1, _w_ix = -1;
  /// Tetrahedron across the face opposite x (y, z, w); -1 on the hull.
  int32_t _x_neighborIx = -1, _y_neighborIx = -1, _z_neighborIx = -1, _w_neighborIx = -1;
  /// Inverse of the matrix of columns v_x - v_w, v_y - v_w, v_z - v_w: (p - v_w) -> weights of x, y, z.
  Matrix3x3 _invMtx;

  /// Vertex index 0..3 -> _x_ix.._w_ix; -1 for any other ix.
  int32_t getVertIx(int ix) const;
  /// 0..3 for the first vertex slot holding `wantedVertIx`; -1 when none does.
  int32_t vertIx_to_01234(int32_t wantedVertIx) const;
  /// Neighbour slot 0..3 -> _x_neighborIx.._w_neighborIx; -1 for any other ix.
  int32_t getNeighborIx(int ix) const;
  bool isNeighbor(int32_t tetraIx) const {
    return _x_neighborIx == tetraIx || _y_neighborIx == tetraIx || _z_neighborIx == tetraIx || _w_neighborIx == tetraIx;
  }
};

class DelaunayMesh : public engine::Component {
 public:
  bool bake_upToDate() const { return _bake_upToDate; }
  int vertsCount() const { return static_cast<int>(_verts.size()); }
  int centralTetra() const { return _centralTetra; }
  int tetrasCount() const { return static_cast<int>(_tetras.size()); }
  /// Vertex `vertIx`; the origin for an index outside the list.
  glm::vec3 getVert(int vertIx) const;
  const std::vector<glm::vec3>& verts() const { return _verts; }
  const std::vector<DelaunayMeshTetra>& tetras() const { return _tetras; }

  /// Installs a baked mesh. Refused (false, with the reason in `error`, mesh left as it was) when a
  /// vertex or neighbour index lies outside its list or the central tetrahedron is not one of them
  /// (-1 is allowed only for a mesh without tetrahedra).
  bool setMesh(std::vector<glm::vec3> verts, std::vector<DelaunayMeshTetra> tetras, int32_t centralTetra,
               bool bakeUpToDate, std::string* error = nullptr);
  /// The index checks of setMesh, on their own.
  static bool checkMesh(const std::vector<glm::vec3>& verts, const std::vector<DelaunayMeshTetra>& tetras,
                        int32_t centralTetra, std::string* error = nullptr);

  /// Walks from tetrahedron `curTetIx_` (kept by the caller between frames; start it at
  /// centralTetra) toward `currPoint`, at most 10 tests. On success `curTetIx_` holds the
  /// tetrahedron containing the point (boundary included) and `baryc_` the weights of its vertices
  /// x, y, z, w (sum 1). Beyond a hull face: the last tetrahedron and its weights, some negative.
  /// After 10 failed tests: weights (0, 0, 0, 0) and `curTetIx_` at the next neighbour, so the next
  /// call resumes there. An empty mesh gives zero weights and index -1; a non-finite point zero
  /// weights with the index kept.
  void getCurrTetra_andBarycentric(int32_t& curTetIx_, glm::vec3 currPoint, glm::vec4& baryc_) const;

  static constexpr int kMaxWalkTests = 10;

 private:
  std::vector<glm::vec3> _verts;
  std::vector<DelaunayMeshTetra> _tetras;
  bool _bake_upToDate = false;
  int32_t _centralTetra = -1;
};

/// An unordered pair of indices with value equality, for hash keys.
class NotNeighborsPair {
 public:
  NotNeighborsPair(int32_t first, int32_t second) : _first(first), _second(second) {}
  int32_t first() const { return _first; }
  int32_t second() const { return _second; }
  /// Same two numbers in either order; false for none.
  bool Equals(const NotNeighborsPair* other) const { return other && *this == *other; }
  /// (first x second) with 32-bit wrap-around, shifted right by 1 keeping the sign.
  int32_t GetHashCode() const {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(_first) * static_cast<uint32_t>(_second));
    return product >> 1;
  }
  friend bool operator==(const NotNeighborsPair& a, const NotNeighborsPair& b) {
    return (a._first == b._first && a._second == b._second) || (a._first == b._second && a._second == b._first);
  }

 private:
  int32_t _first;
  int32_t _second;
};

/// Raised by the authoring tools on components that keep per-vertex data parallel to a mesh's
/// vertices; the game never raises them.
class IDelaunayMesh_EventReceiver {
 public:
  virtual ~IDelaunayMesh_EventReceiver() = default;
  virtual void OnDelaunayBakeComplete() = 0;
  virtual void OnDelaunayVertAdded() = 0;
  virtual void OnDelaunayVertRemoved(int ix) = 0;
  virtual void OnDelaunayVertTranslated(int vertIx) = 0;
  virtual void OnDelaunayVertSelected(int vertIx) = 0;
  virtual void OnDelaunayVertDeselected(int vertIx) = 0;
};

/// Marks a scene object for the authoring tools; no behaviour.
class DelaunayMesh_EditorHelperMark : public engine::Component {};

}  // namespace hw

template <>
struct std::hash<hw::NotNeighborsPair> {
  size_t operator()(const hw::NotNeighborsPair& p) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(p.GetHashCode()));
  }
};
