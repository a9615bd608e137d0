// Delaunay bake: a tetrahedralisation of a probe point set, in the content form of DelaunayMesh.
//
// Incremental Bowyer-Watson insertion inside a large enclosing tetrahedron, in double precision
// on coordinates normalised to the unit ball. Ties between cospherical points (probe grids are
// full of them) are broken by tiny deterministic lifting weights, which makes the result a
// regular triangulation of the original points: every tetrahedron has positive volume, none is a
// flat sliver. A cavity whose boundary the new point does not see strictly is grown until it
// does, so rounding cannot fold a tetrahedron over. Output order is deterministic for a given
// input order. Stored tetrahedra are oriented so that (x - w) . ((y - w) x (z - w)) > 0.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/foundation/geometry/GeometryContent.h"

namespace hw::bake {

struct MeshBakeResult {
  bool ok = false;
  std::string error;                  ///< why the bake failed (ok false)
  geometry_content::MeshRecord mesh;  ///< the baked mesh (ok true)
};

/// Needs at least 4 finite, distinct points that span a volume; otherwise fails with the reason.
MeshBakeResult bakeDelaunayMesh(const std::vector<glm::vec3>& points);

/// The weight matrix of a tetrahedron: inverse of the columns v_x - v_w, v_y - v_w, v_z - v_w.
Matrix3x3 weightMatrix(glm::vec3 x, glm::vec3 y, glm::vec3 z, glm::vec3 w);

}  // namespace hw::bake
