// Ours: a project helper, not one of the game's given classes.
// MeshArrays: the vertex, normal and triangle arrays of one mesh, with its triangles split into
// sub-meshes. The geometry kit's stand-in for a render mesh: the rendering layer copies these
// arrays into its own mesh type.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace hw {

struct MeshArrays {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  /// Triangle vertex indices, three per triangle, one list per sub-mesh.
  std::vector<std::vector<int32_t>> subMeshes;

  /// All triangles as one list (sub-mesh 0), replacing any sub-meshes.
  void setTriangles(std::vector<int32_t> tris) { subMeshes = {std::move(tris)}; }
  void clear() {
    vertices.clear();
    normals.clear();
    subMeshes.clear();
  }
};

}  // namespace hw
