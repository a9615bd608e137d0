// TriangleMesh: an indexed triangle list in an object's local space, shared (read-only) by the
// mesh colliders that use it and by the navigation build. Built once, never changed after it is
// handed to a collider.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine::physics {

struct TriangleMesh {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  ///< three per triangle, each < vertices.size()

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  /// True when the index count is a multiple of 3, every index is in range and every vertex is finite.
  bool valid() const;

  /// A regular grid of `columns` x `rows` vertices spaced `cellSize` apart from `origin` along +x
  /// and +z; `heights` holds columns * rows values, row by row (z outer, x inner).
  /// Returns an empty mesh when the sizes do not match or are below 2.
  static std::shared_ptr<TriangleMesh> heightGrid(glm::vec3 origin, float cellSize, int columns, int rows,
                                                  const std::vector<float>& heights);
};

}  // namespace engine::physics
