// Every geometry file in content/geometry loads, and the baked ones are what the tool makes of
// their sources (a spline file is its own source; "<name>.mesh.json" is the bake of "<name>.points.json").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "tools/geometry_bake/bake_check.h"
#include "tools/geometry_bake/delaunay_bake.h"
#include "tools/geometry_bake/probe_points.h"
#include "tools/geometry_bake/spline_bake.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
namespace gc = geometry_content;

fs::path geometryDir() { return fs::path(HW_SOURCE_ROOT) / "content" / "geometry"; }

bool endsWith(const std::string& s, const std::string& suffix) {
  // The size check comes first because the sizes are unsigned and the subtraction would wrap for a
  // short s.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(GeometryContentFiles, EveryFileLoadsAndEveryBakeIsUpToDate) {
  ASSERT_TRUE(fs::is_directory(geometryDir()));
  int splines = 0, meshes = 0;
  engine::LogCapture log;
  for (const auto& entry : fs::directory_iterator(geometryDir())) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // Names with neither suffix, such as the .points.json sources, pass through unchecked here; a
    // source is read by way of its mesh.
    if (endsWith(name, ".spline.json")) {
      const auto stored = gc::loadSplineFile(entry.path());
      ASSERT_TRUE(stored.ok()) << stored.message;
      // The bake takes the stored record itself as input, so a difference means its lengths no
      // longer match its curves. The message reads *diff only when the check fails, so an empty
      // optional is not dereferenced.
      const auto diff = bake::differenceBetween(*stored.value, bake::bakeSplineLengths(*stored.value));
      EXPECT_FALSE(diff.has_value()) << *diff << " (run geometry_bake spline " << entry.path() << ")";
      ++splines;
    } else if (endsWith(name, ".mesh.json")) {
      const auto stored = gc::loadMeshFile(entry.path());
      ASSERT_TRUE(stored.ok()) << stored.message;
      fs::path source = entry.path();
      // For example, "cave.mesh.json" becomes "cave.points.json" in the same folder.
      source.replace_filename(name.substr(0, name.size() - std::string(".mesh.json").size()) + ".points.json");
      std::string why;
      const auto points = bake::loadProbePoints(source, &why);
      ASSERT_TRUE(points.has_value()) << why;
      const auto fresh = bake::bakeDelaunayMesh(*points);
      ASSERT_TRUE(fresh.ok) << fresh.error;
      const auto diff = bake::differenceBetween(*stored.value, fresh.mesh);
      EXPECT_FALSE(diff.has_value()) << *diff << " (run geometry_bake mesh " << source << " --out " << entry.path()
                                     << ")";
      ++meshes;
    }
  }
  // An empty folder would get through the loop without a single check, so at least one file of
  // each kind must have been found.
  EXPECT_GE(splines, 1);
  EXPECT_GE(meshes, 1);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST(BakeCheck, StaleLengthsAndChangedTopologyAreReported) {
  gc::SplineRecord s;
  // Evenly spaced control points on a line give a straight curve of length 3, while the record
  // holds 0, so it starts out stale.
  s.curves.push_back({{glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(3, 0, 0)},
                      CurveTangentMode::MirrorTangent_ofPrevCurve,
                      0});
  const auto baked = bake::bakeSplineLengths(s);
  EXPECT_NEAR(baked.curves[0].lengthRecursive_cached, 3.0f, 1e-5f);
  EXPECT_NEAR(baked.spline_totalCachedLength, 3.0f, 1e-5f);
  const auto diff = bake::differenceBetween(s, baked);
  ASSERT_TRUE(diff.has_value());
  EXPECT_NE(diff->find("cached length"), std::string::npos);
  // Baking an up-to-date record again must change nothing.
  EXPECT_FALSE(bake::differenceBetween(baked, bake::bakeSplineLengths(baked)).has_value());

  const auto mesh = bake::bakeDelaunayMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}).mesh;
  auto changed = mesh;
  std::swap(changed.tetras[0]._x_neighborIx, changed.tetras[0]._y_neighborIx);
  // Two hull faces both hold -1, and swapping those would leave the mesh as it was. Writing 7 then
  // makes certain that the copy differs.
  if (changed.tetras[0]._x_neighborIx == changed.tetras[0]._y_neighborIx) changed.tetras[0]._x_neighborIx = 7;
  ASSERT_TRUE(bake::differenceBetween(changed, mesh).has_value());
  EXPECT_FALSE(bake::differenceBetween(mesh, mesh).has_value());
}

}  // namespace
}  // namespace hw
