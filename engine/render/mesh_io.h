// Mesh and terrain files: small JSON documents (comments allowed) with a format name and version.
//
//   {"format": "hearthward.mesh", "version": 1, "name": "rock",
//    "positions": [x, y, z, ...], "normals": [...]?, "uvs": [u, v, ...]?, "colors": [r, g, b, a, ...]?,
//    "triangles": [i0, i1, i2, ...],
//    "blendShapes": [{"name": "wide", "positions": [dx, dy, dz, ...], "normals": [...]?}]?}
//   (a blend shape gives one offset per vertex; see BlendShape in mesh.h)
//   {"format": "hearthward.terrain", "version": 1, "size": [sx, sz], "origin": [x, y, z]?,
//    "resolution": n (vertices per side, 2..513), "baseHeight": h?, "heights": [[...] n rows of n]?,
//    "hills": [{"center": [x, z], "radius": r, "height": h}]?, "lowColor": [r, g, b]?,
//    "highColor": [r, g, b]?, "colorHeight": h?}
//
// Loading never throws: a bad file gives a status with a message; the *OrFallback loaders log one
// line naming the file and the problem and return the documented fallback.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/render/mesh.h"

namespace engine {

enum class LoadStatus { Ok, NotFound, ParseError, WrongFormat, WrongVersion, InvalidData };

struct [[nodiscard]] LoadResult {
  LoadStatus status = LoadStatus::Ok;
  std::string message;
  bool ok() const { return status == LoadStatus::Ok; }
};

namespace content {
struct ContentKind;
}

/// Parses a render content file (strictly, through the content reader) and checks its header;
/// the status says whether the text, the format, the version or a top-level key is wrong.
LoadResult openRenderDocument(std::string_view text, const content::ContentKind& kind, nlohmann::json& doc);

inline constexpr int kMeshFormatVersion = 1;
inline constexpr int kTerrainFormatVersion = 1;

LoadResult parseMeshJson(std::string_view text, Mesh& out);
LoadResult loadMeshFile(const std::filesystem::path& path, Mesh& out);
/// The mesh of the file, or (after one log line) a unit box named after the file.
std::shared_ptr<Mesh> loadMeshOrFallback(const std::filesystem::path& path);

/// A height field over a rectangle of the x-z plane.
class Terrain {
 public:
  static constexpr const char* kAssetKind = "render/terrain";
  glm::vec2 size{100, 100};       ///< extent along x and z
  glm::vec3 origin{-50, 0, -50};  ///< world corner of the (0, 0) sample
  int resolution = 33;            ///< samples per side
  std::vector<float> heights;     ///< resolution x resolution, row-major by z
  glm::vec3 lowColor{0.32f, 0.55f, 0.24f};
  glm::vec3 highColor{0.55f, 0.50f, 0.36f};
  float colorHeight = 4;  ///< height at which the colour is fully highColor

  /// Height at a world (x, z), bilinear between samples; clamped to the edge outside.
  float heightAt(float x, float z) const;
  /// The terrain's mesh in world units relative to the object (vertex colours by height).
  Mesh buildMesh() const;
  /// A flat terrain of the given size.
  static Terrain flat(glm::vec2 size, int resolution = 2);
};

LoadResult parseTerrainJson(std::string_view text, Terrain& out);
LoadResult loadTerrainFile(const std::filesystem::path& path, Terrain& out);
/// The terrain of the file, or (after one log line) a flat 100 x 100 terrain.
Terrain loadTerrainOrFallback(const std::filesystem::path& path);

/// Reads a whole text file; false when it cannot be opened.
bool readTextFile(const std::filesystem::path& path, std::string& out);

}  // namespace engine
