// geometry_bake: computes the authored geometry's cached data into its content form.
//
//   geometry_bake spline <spline.json> [--out <file>]    recompute the cached lengths (in place by default)
//   geometry_bake mesh <points.json> --out <mesh.json>   bake a Delaunay mesh of a probe point set
//   geometry_bake check-spline <spline.json>             exit 1 when the stored lengths are stale
//   geometry_bake check-mesh <points.json> <mesh.json>   exit 1 when the mesh is not the bake of the points
//
// Exit codes: 0 done or up to date, 1 failure or stale content, 2 wrong usage.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/foundation/geometry/GeometryContent.h"
#include "tools/geometry_bake/bake_check.h"
#include "tools/geometry_bake/delaunay_bake.h"
#include "tools/geometry_bake/probe_points.h"
#include "tools/geometry_bake/spline_bake.h"

namespace {

namespace gc = hw::geometry_content;

// Returns the wrong-usage exit code so that main can print the help and leave in one statement.
int usage() {
  std::fprintf(stderr,
               "usage: geometry_bake spline <spline.json> [--out <file>]\n"
               "       geometry_bake mesh <points.json> --out <mesh.json>\n"
               "       geometry_bake check-spline <spline.json>\n"
               "       geometry_bake check-mesh <points.json> <mesh.json>\n");
  return 2;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer before the stream is tested, so a write that fails late is caught
  // too. A failed open also leaves the stream in a failed state, so the one test below covers
  // opening, writing and closing.
  out.close();
  if (!out) std::fprintf(stderr, "geometry_bake: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// Opening and parsing failures are printed here, so callers only turn an empty result into exit
// code 1.
std::optional<gc::SplineRecord> readSpline(const std::string& path) {
  const auto text = hw::bake::readText(path);
  if (!text) {
    std::fprintf(stderr, "geometry_bake: %s: cannot be opened\n", path.c_str());
    return std::nullopt;
  }
  auto r = gc::parseSpline(*text, path);
  if (!r.ok()) {
    std::fprintf(stderr, "geometry_bake: %s\n", r.message.c_str());
    return std::nullopt;
  }
  return r.value;
}

// Prints the reason itself when loading or baking fails. Bake errors get the path added here
// because bakeDelaunayMesh never sees it; loadProbePoints already puts the path in its message.
std::optional<gc::MeshRecord> bakeMesh(const std::string& pointsPath) {
  std::string why;
  const auto pts = hw::bake::loadProbePoints(pointsPath, &why);
  if (!pts) {
    std::fprintf(stderr, "geometry_bake: %s\n", why.c_str());
    return std::nullopt;
  }
  auto baked = hw::bake::bakeDelaunayMesh(*pts);
  if (!baked.ok) {
    std::fprintf(stderr, "geometry_bake: %s: %s\n", pointsPath.c_str(), baked.error.c_str());
    return std::nullopt;
  }
  return baked.mesh;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  const std::string& cmd = a[0];
  // Scanning starts after the command and stops one short of the end, so a trailing --out with no
  // value is not found and gives an empty string, which the callers treat as wrong usage.
  auto outArg = [&]() -> std::string {
    for (size_t i = 1; i + 1 < a.size(); ++i)
      if (a[i] == "--out") return a[i + 1];
    return {};
  };

  // Two arguments mean in place, four mean with --out: for "spline a.json --out b.json", outArg
  // matches at index 2 and returns a[3]. Three fall through to usage.
  if (cmd == "spline" && (a.size() == 2 || a.size() == 4)) {
    const auto spline = readSpline(a[1]);
    if (!spline) return 1;
    const std::string out = a.size() == 4 ? outArg() : a[1];
    if (out.empty()) return usage();
    // The input has been read in full before the output is opened, which is what lets both be the
    // same file.
    return writeText(out, gc::toJson(hw::bake::bakeSplineLengths(*spline))) ? 0 : 1;
  }
  if (cmd == "mesh" && a.size() == 4) {
    const std::string out = outArg();
    // Checked before baking, so a bad command line costs no work.
    if (out.empty()) return usage();
    const auto mesh = bakeMesh(a[1]);
    if (!mesh) return 1;
    std::printf("geometry_bake: %zu points, %zu tetrahedra\n", mesh->verts.size(), mesh->tetras.size());
    return writeText(out, gc::toJson(*mesh)) ? 0 : 1;
  }
  if (cmd == "check-spline" && a.size() == 2) {
    const auto spline = readSpline(a[1]);
    if (!spline) return 1;
    // The stored record is compared with a rebake of itself, and nothing is written.
    if (auto diff = hw::bake::differenceBetween(*spline, hw::bake::bakeSplineLengths(*spline))) {
      std::fprintf(stderr, "geometry_bake: %s is stale: %s\n", a[1].c_str(), diff->c_str());
      return 1;
    }
    return 0;
  }
  if (cmd == "check-mesh" && a.size() == 3) {
    // The points are baked first, so a fault in them is reported before the mesh file is opened.
    const auto fresh = bakeMesh(a[1]);
    if (!fresh) return 1;
    const auto text = hw::bake::readText(a[2]);
    if (!text) {
      std::fprintf(stderr, "geometry_bake: %s: cannot be opened\n", a[2].c_str());
      return 1;
    }
    const auto stored = gc::parseMesh(*text, a[2]);
    if (!stored.ok()) {
      std::fprintf(stderr, "geometry_bake: %s\n", stored.message.c_str());
      return 1;
    }
    if (auto diff = hw::bake::differenceBetween(*stored.value, *fresh)) {
      std::fprintf(stderr, "geometry_bake: %s is not the bake of %s: %s\n", a[2].c_str(), a[1].c_str(), diff->c_str());
      return 1;
    }
    return 0;
  }
  return usage();
}
