// Ours: a project helper, not one of the game's given classes.
// GeometryContent: the content form of authored geometry, read at load time and never recomputed.
//
// Two file kinds, JSON with comments allowed, each opening with a "format" name and a "version"
// number that the loader checks before anything else:
//   "hearthward.spline" v1: the curves' local control points, tangent modes and cached lengths,
//     and the spline's total ("spline_totalCachedLength");
//   "hearthward.delaunay_mesh" v1: the vertices, the tetrahedra (vertex indices x y z w, the
//     neighbours across the faces opposite them, the 3 x 3 weight matrix), the central
//     tetrahedron and the bake flag.
// The tool tools/geometry_bake computes the lengths and bakes meshes into these forms.
//
// Failure handling: parse errors, a wrong format or version and invalid values become one log
// line naming the source and the reason, and a non-Ok status; the load*Into helpers then leave the
// component empty (a spline without curves answers with its own position, an empty mesh with zero
// weights). No exception leaves this module.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "game/foundation/geometry/DelaunayMesh.h"
#include "game/foundation/geometry/Tarnwick_CubicCurve.h"

namespace hw {

class Tarnwick_CubicSpline;

namespace geometry_content {

inline constexpr std::string_view kSplineFormat = "hearthward.spline";
inline constexpr std::string_view kMeshFormat = "hearthward.delaunay_mesh";
inline constexpr int kSplineVersion = 1;
inline constexpr int kMeshVersion = 1;

enum class Status { Ok, Unreadable, WrongFormat, WrongVersion, Invalid };

template <class T>
struct [[nodiscard]] Result {
  Status status = Status::Unreadable;
  std::optional<T> value;
  std::string message;  ///< the reason when not Ok
  bool ok() const { return status == Status::Ok; }
};

struct CurveRecord {
  std::array<glm::vec3, 4> controlPoints{};
  CurveTangentMode curveTangentMode = CurveTangentMode::MirrorTangent_ofPrevCurve;
  float lengthRecursive_cached = 0;
};

struct SplineRecord {
  std::vector<CurveRecord> curves;
  float spline_totalCachedLength = 0;
};

struct MeshRecord {
  std::vector<glm::vec3> verts;
  std::vector<DelaunayMeshTetra> tetras;
  int32_t centralTetra = -1;
  bool bake_upToDate = false;
};

/// Parses without logging; `source` names the text in the message.
Result<SplineRecord> parseSpline(std::string_view text, std::string_view source);
Result<MeshRecord> parseMesh(std::string_view text, std::string_view source);
/// Readable JSON text (one point or tetrahedron per line), ending with a line break.
std::string toJson(const SplineRecord& spline);
std::string toJson(const MeshRecord& mesh);

/// Reads and parses a file; on failure logs one error line naming the file and the reason.
Result<SplineRecord> loadSplineFile(const std::filesystem::path& path);
Result<MeshRecord> loadMeshFile(const std::filesystem::path& path);

/// The record of a live spline (missing curves are left out).
SplineRecord recordOf(const Tarnwick_CubicSpline& spline);
/// Replaces the spline's curves by child objects "curve<i>" built from the record, restoring the
/// cached lengths and the total as stored.
void applyTo(Tarnwick_CubicSpline& spline, const SplineRecord& record);
/// Installs the record in the mesh; false (mesh unchanged) when its indices are inconsistent.
bool applyTo(DelaunayMesh& mesh, const MeshRecord& record, std::string* error = nullptr);

/// Load a file into a component. On any failure: one log line, and the component left empty.
bool loadSplineInto(Tarnwick_CubicSpline& spline, const std::filesystem::path& path);
bool loadMeshInto(DelaunayMesh& mesh, const std::filesystem::path& path);

/// Shortest decimal text of a float that reads back as the same float ("0.1", "2", "-0.5").
std::string floatText(float value);

}  // namespace geometry_content
}  // namespace hw
