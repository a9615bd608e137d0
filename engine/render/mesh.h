// Mesh: triangle geometry on the CPU, plus the primitive shapes characters and props are built
// from until real models exist.
//
// Conventions: positions in the object's local units; a triangle's front face is the side its
// normal (b - a) x (c - a) points to, which the camera sees as clockwise. Renderers share meshes
// through std::shared_ptr; whoever edits a mesh calls markChanged() so backends upload it again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Vertex {
  glm::vec3 position{0};
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0};
  glm::vec4 color{1};
};

struct Bounds3 {
  glm::vec3 min{0};
  glm::vec3 max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

/// A named shape the mesh can morph toward: per-vertex offsets of position and normal, one per
/// vertex of the mesh (normals may be empty: no change). Weights are 0..100: 100 adds the whole
/// offset; weights outside that range extrapolate.
struct BlendShape {
  std::string name;
  std::vector<glm::vec3> deltaPositions;
  std::vector<glm::vec3> deltaNormals;
};

class Mesh {
 public:
  static constexpr const char* kAssetKind = "render/meshes";
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  ///< three per triangle
  std::vector<BlendShape> blendShapes;
  /// Rebuilt every frame (particles, trails): backends stream it instead of caching it.
  bool dynamic = false;

  uint32_t version() const { return version_; }
  /// Call after editing vertices or indices.
  void markChanged() { ++version_; }
  size_t triangleCount() const { return indices.size() / 3; }
  Bounds3 bounds() const;
  /// Smooth normals from the triangles (area-weighted).
  void recalculateNormals();
  /// Appends another mesh transformed by `m` (normals by its rotation part).
  void append(const Mesh& other, const glm::mat4& m);

 private:
  uint32_t version_ = 1;
};

/// `out`'s vertices become `base`'s with every blend shape's offsets added by its weight / 100
/// (missing weights count as 0; normals are normalised again when any shape moves them); its
/// indices are `base`'s. `out` keeps its storage, so a steady re-blend allocates nothing. A shape
/// whose offset count differs from the vertex count is skipped. Marks `out` changed.
void applyBlendShapes(const Mesh& base, const float* weights, size_t weightCount, Mesh& out);

/// One piece of a mesh cut into pieces: its own mesh (the whole's vertices it uses, as they were)
/// and that mesh's bounds.
struct MeshPart {
  std::shared_ptr<Mesh> mesh;
  Bounds3 bounds;
};

/// A mesh cut into pieces that are drawn, and culled, one by one. The pieces hold the same
/// triangles as `source` at its `sourceVersion`; a renderer draws them only while its mesh is
/// still that mesh at that version.
struct MeshParts {
  const Mesh* source = nullptr;
  uint32_t sourceVersion = 0;
  std::vector<MeshPart> parts;
};

/// The triangles of `whole` grouped by the square of side `cellSize` (on the x-z plane, counted
/// from the mesh's lowest corner) their centre lies in, one part per square that has any, in rows
/// along x, then z; triangles keep their order within a part. A non-positive or non-finite size
/// gives one part holding the whole mesh.
MeshParts splitIntoCells(const std::shared_ptr<Mesh>& whole, float cellSize);

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

/// "box", "sphere", "capsule", "cylinder", "cone", "plane", "quad"; none for other names.
std::optional<PrimitiveType> parsePrimitiveType(std::string_view name);

namespace primitives {
/// Unit-sized shapes centred on the origin, as the usual engine primitives are:
/// box 1 x 1 x 1; sphere of diameter 1; capsule and cylinder of diameter 1 and height 2 along y;
/// cone of diameter 1 and height 1 along y (base at y = -0.5); plane 10 x 10 facing +y; quad 1 x 1 facing -z.
Mesh box(glm::vec3 size = glm::vec3(1));
Mesh sphere(float radius = 0.5f, int segments = 24, int rings = 16);
Mesh capsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 16);
Mesh cylinder(float radius = 0.5f, float height = 2, int segments = 24);
Mesh cone(float radius = 0.5f, float height = 1, int segments = 24);
Mesh plane(float size = 10, int subdivisions = 10);
Mesh quad(float size = 1);
Mesh make(PrimitiveType type);
}  // namespace primitives

}  // namespace engine
