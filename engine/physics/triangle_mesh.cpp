/*
 * Validates indexed triangle meshes and builds grid meshes from rows of heights, two triangles per
 * cell.
 */
#include "engine/physics/triangle_mesh.h"

#include <cmath>

namespace engine::physics {

bool TriangleMesh::valid() const {
  if (indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  for (const glm::vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  return true;
}

std::shared_ptr<TriangleMesh> TriangleMesh::heightGrid(glm::vec3 origin, float cellSize, int columns, int rows,
                                                       const std::vector<float>& heights) {
  auto mesh = std::make_shared<TriangleMesh>();
  // Writing !(cellSize > 0) also refuses NaN. The result is an empty mesh rather than null, and
  // valid() accepts it.
  if (columns < 2 || rows < 2 || heights.size() != size_t(columns) * size_t(rows) || !(cellSize > 0)) return mesh;
  mesh->vertices.reserve(heights.size());
  for (int z = 0; z < rows; ++z)
    for (int x = 0; x < columns; ++x)
      mesh->vertices.push_back(origin + glm::vec3(x * cellSize, heights[size_t(z) * columns + x], z * cellSize));
  for (int z = 0; z + 1 < rows; ++z) {
    for (int x = 0; x + 1 < columns; ++x) {
      // With 3 columns, the cell x = 1, z = 0 gives a = 1, b = 2, c = 4, d = 5, so its triangles
      // are 1,4,2 and 2,4,5.
      uint32_t a = uint32_t(z * columns + x), b = a + 1, c = a + uint32_t(columns), d = c + 1;
      // Counter-clockwise seen from above (+y), so the faces point up.
      mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
    }
  }
  return mesh;
}

}  // namespace engine::physics
