/*
 * Checks that spline and mesh records survive the trip to JSON text and back, and that bad input
 * is refused with a message naming the trouble. The plain tests go from a record to text to a
 * parsed record in memory, while a parameterised suite feeds faulty text to the spline parser and
 * looks at the status, the absent value and the message. The fixture tests write the same kind of
 * text to a temporary folder and load it into live components. There a failure has to show as one
 * logged error and an emptied component.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw {
namespace {

namespace gc = geometry_content;

// The lengths here are plain data, not measurements: the first curve's ends lie about 4.92 apart,
// yet its cached length says 4.2426405. A loader that measured curves again would therefore fail
// the comparisons built on this record. The total is the sum of both lengths, and the two curves
// share the joint (4, 1e-7, -4).
gc::SplineRecord sampleSpline() {
  gc::SplineRecord r;
  r.curves.push_back({{glm::vec3(0.1f, 0, -1), glm::vec3(2, 0.5f, -2), glm::vec3(3, 0, -3), glm::vec3(4, 1e-7f, -4)},
                      CurveTangentMode::MirrorTangent_ofPrevCurve,
                      4.2426405f});
  r.curves.push_back({{glm::vec3(4, 1e-7f, -4), glm::vec3(5, 0, -5), glm::vec3(6, 0, -6), glm::vec3(7, 0, -7)},
                      CurveTangentMode::Split,
                      4.2426405f});
  r.spline_totalCachedLength = 8.485281f;
  return r;
}

// Two tetrahedra share the face 0, 1, 2 and differ in the fourth vertex, so each names the other
// as its neighbour across w. The other neighbour indices keep their default, which the round trip
// expects to be -1.
gc::MeshRecord sampleMesh() {
  gc::MeshRecord m;
  m.verts = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}};
  DelaunayMeshTetra a, b;
  a._x_ix = 0, a._y_ix = 1, a._z_ix = 2, a._w_ix = 3, a._w_neighborIx = 1;
  a._invMtx = Matrix3x3::identity();
  b._x_ix = 0, b._y_ix = 1, b._z_ix = 2, b._w_ix = 4, b._w_neighborIx = 0;
  // Inverse of the matrix whose columns are x-w, y-w and z-w, here (0,-1,-1), (-1,0,-1) and
  // (-1,-1,0). The first row times the first column gives 0.5 + 0.5 = 1, and times the second
  // gives -0.5 + 0.5 = 0. If the vertices change, this has to be worked out again.
  b._invMtx = Matrix3x3(0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f);
  m.tetras = {a, b};
  m.centralTetra = 1;
  m.bake_upToDate = true;
  return m;
}

// Floats are compared with plain equality, so the written text must carry enough digits to give
// back the same value, even for 0.1f and 1e-7f.
TEST(GeometryContent, SplineRoundTripsExactly) {
  const gc::SplineRecord r = sampleSpline();
  const auto back = gc::parseSpline(gc::toJson(r), "test");
  ASSERT_TRUE(back.ok()) << back.message;
  // The size check stops the test on failure, because the loop below indexes both curves.
  ASSERT_EQ(back.value->curves.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.value->curves[i].controlPoints, r.curves[i].controlPoints);
    EXPECT_EQ(back.value->curves[i].curveTangentMode, r.curves[i].curveTangentMode);
    EXPECT_EQ(back.value->curves[i].lengthRecursive_cached, r.curves[i].lengthRecursive_cached);
  }
  EXPECT_EQ(back.value->spline_totalCachedLength, r.spline_totalCachedLength);
  // The comma belongs to the search: "0.1" alone would also be found inside the long form.
  EXPECT_NE(gc::toJson(r).find("0.1,"), std::string::npos);  // readable numbers, not 0.10000000149
}

TEST(GeometryContent, MeshRoundTripsExactly) {
  const gc::MeshRecord m = sampleMesh();
  const auto back = gc::parseMesh(gc::toJson(m), "test");
  ASSERT_TRUE(back.ok()) << back.message;
  EXPECT_EQ(back.value->verts, m.verts);
  ASSERT_EQ(back.value->tetras.size(), 2u);
  EXPECT_EQ(back.value->tetras[1]._invMtx, m.tetras[1]._invMtx);
  EXPECT_EQ(back.value->tetras[1]._w_ix, 4);
  EXPECT_EQ(back.value->tetras[0]._w_neighborIx, 1);
  // An index that was never set must come back as -1 and not be refused or turned into 0.
  EXPECT_EQ(back.value->tetras[0]._x_neighborIx, -1);
  EXPECT_EQ(back.value->centralTetra, 1);
  EXPECT_TRUE(back.value->bake_upToDate);
}

// Standard JSON has no comments, so the parser must accept both the line and the block form. The
// text also shows that a spline without curves is a valid record when its total is given.
TEST(GeometryContent, CommentsAreAllowed) {
  const std::string text = R"({
    // a hand-written spline
    "format": "hearthward.spline", "version": 1, /* no curves yet */
    "spline_totalCachedLength": 0, "curves": []
  })";
  const auto r = gc::parseSpline(text, "hand");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_TRUE(r.value->curves.empty());
}

// One refused input. The text is the whole content to parse, and the reason is a fragment that
// must occur in the message, not the full message.
struct BadCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and use only letters,
  // digits and underscores.
  const char* name;
  std::string text;
  gc::Status status;
  const char* reason;
};

class BadSpline : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSpline, IsRefusedWithItsReason) {
  // The second argument is just a label for messages: no file is opened here, yet the label must
  // reappear in the message.
  const auto r = gc::parseSpline(GetParam().text, "roads/a.json");
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_FALSE(r.value.has_value());
  EXPECT_NE(r.message.find("roads/a.json"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find(GetParam().reason), std::string::npos) << r.message;
}

// Holds the valid header without braces and ends in a comma, so a case must add at least one more
// member and the braces itself.
const std::string kHead = R"("format": "hearthward.spline", "version": 1, )";
const std::string kCurve =
    R"({"controlPoints": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]], "curveTangentMode": 0, "lengthRecursive_cached": 3})";

// The cases marked Invalid carry a correct header, so the format and version checks cannot hide
// the fault under test. Reasons may be paths into the data: controlPoints[0][1] is the second
// coordinate of the first point, where the text "a" stands. The value 1e300 is a legal JSON number
// but lies far above the largest float, about 3.4e38, so it is refused as not finite.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSpline,
    ::testing::Values(
        BadCase{"broken_json", "{\"format\": ", gc::Status::Unreadable, "not readable JSON"},
        BadCase{"not_an_object", "[1, 2]", gc::Status::WrongFormat, "not a JSON object"},
        BadCase{"other_format", R"({"format": "hearthward.delaunay_mesh", "version": 1})", gc::Status::WrongFormat,
                "format"},
        BadCase{"newer_version", R"({"format": "hearthward.spline", "version": 2})", gc::Status::WrongVersion,
                "version 2"},
        BadCase{"no_version", R"({"format": "hearthward.spline"})", gc::Status::WrongVersion, "version"},
        BadCase{"no_total", "{" + kHead + R"("curves": [])" + "}", gc::Status::Invalid, "spline_totalCachedLength"},
        BadCase{"three_points",
                "{" + kHead + R"("spline_totalCachedLength": 1, "curves": [{"controlPoints": [[0,0,0],[1,0,0],[2,0,0]],
                "curveTangentMode": 0, "lengthRecursive_cached": 1}]})",
                gc::Status::Invalid, "curves[0].controlPoints"},
        BadCase{"bad_mode",
                "{" + kHead +
                    R"("spline_totalCachedLength": 3, "curves": [{"controlPoints": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]],
                "curveTangentMode": 7, "lengthRecursive_cached": 3}]})",
                gc::Status::Invalid, "curveTangentMode"},
        BadCase{"negative_length",
                "{" + kHead +
                    R"("spline_totalCachedLength": 3, "curves": [{"controlPoints": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]],
                "curveTangentMode": 0, "lengthRecursive_cached": -3}]})",
                gc::Status::Invalid, "negative"},
        BadCase{"huge_number", "{" + kHead + R"("spline_totalCachedLength": 1e300, "curves": [)" + kCurve + "]}",
                gc::Status::Invalid, "finite"},
        BadCase{"text_coordinate",
                "{" + kHead +
                    R"("spline_totalCachedLength": 3, "curves": [{"controlPoints": [[0,"a",0],[1,0,0],[2,0,0],[3,0,0]],
                "curveTangentMode": 0, "lengthRecursive_cached": 3}]})",
                gc::Status::Invalid, "controlPoints[0][1]"}),
    [](const auto& info) { return std::string(info.param.name); });

// With two tetrahedra the valid indices are 0 and 1, so neighbour 5 points outside the list. A
// neighbour of -1 is accepted, but -1 as the central tetrahedron is not.
TEST(GeometryContent, MeshWithIndicesOutsideItsListsIsRefused) {
  gc::MeshRecord m = sampleMesh();
  m.tetras[0]._y_neighborIx = 5;
  auto r = gc::parseMesh(gc::toJson(m), "probes.json");
  EXPECT_EQ(r.status, gc::Status::Invalid);
  EXPECT_NE(r.message.find("neighbour 5"), std::string::npos) << r.message;
  // Starts again from a valid mesh; otherwise the bad neighbour would still be there and could be
  // reported instead.
  m = sampleMesh();
  m.centralTetra = -1;
  r = gc::parseMesh(gc::toJson(m), "probes.json");
  EXPECT_EQ(r.status, gc::Status::Invalid);
  EXPECT_NE(r.message.find("central"), std::string::npos) << r.message;
}

class ContentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps the tests of this fixture out of
    // each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("hw_geometry_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  // Runs even when an ASSERT has ended the test body early, so the folder goes away on failure
  // too.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before a loader opens it.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  std::filesystem::path dir;
  engine::World world;
};

// The component is loaded without Init_afterCreated, so both curves come from the file alone.
TEST_F(ContentFiles, LoadedSplineBuildsItsCurvesWithTheBakedLengths) {
  auto* spline = world.createObject("road")->addComponent<Tarnwick_CubicSpline>();
  ASSERT_TRUE(gc::loadSplineInto(*spline, write("road.json", gc::toJson(sampleSpline()))));
  ASSERT_EQ(spline->curves_count(), 2);
  EXPECT_EQ(spline->getCurve(1)->curveTangentMode(), CurveTangentMode::Split);
  EXPECT_EQ(spline->getCurve(1)->thisCurve_ix_inSpline(), 1);
  EXPECT_EQ(spline->getCurve(1)->gameObject().name(), "curve1");
  EXPECT_EQ(spline->getCurve(0)->lengthRecursive_cached(), 4.2426405f);
  EXPECT_EQ(spline->spline_totalCachedLength(), 8.485281f);
  const gc::SplineRecord back = gc::recordOf(*spline);
  // Comparing the texts covers every field that is written out, including those not checked one by
  // one above.
  EXPECT_EQ(gc::toJson(back), gc::toJson(sampleSpline()));
}

TEST_F(ContentFiles, BrokenSplineFileLogsOneLineAndLeavesTheSplineEmpty) {
  auto* spline = world.createObject("road")->addComponent<Tarnwick_CubicSpline>();
  // Gives the spline a first curve, so the count of 0 at the end shows that a failed load removes
  // what was there.
  spline->Init_afterCreated();
  // Created after the setup, so the count covers the load and not earlier messages.
  engine::LogCapture log;
  EXPECT_FALSE(gc::loadSplineInto(*spline, write("road.json", "{ \"format\": \"hearthward.spline\", ")));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.contains("road.json"));
  EXPECT_TRUE(log.contains("left without curves"));
  EXPECT_EQ(spline->curves_count(), 0);
  // A spline without curves answers with its object's position, and this object was not moved.
  EXPECT_EQ(spline->getPointWorld_alongSpline(0.5f), glm::vec3(0));
}

TEST_F(ContentFiles, MissingMeshFileLogsOneLineAndLeavesTheMeshEmpty) {
  auto* mesh = world.createObject("probes")->addComponent<DelaunayMesh>();
  // The mesh is filled first, so the later count of 0 proves that the failed load emptied it.
  ASSERT_TRUE(gc::loadMeshInto(*mesh, write("probes.json", gc::toJson(sampleMesh()))));
  EXPECT_EQ(mesh->tetrasCount(), 2);
  EXPECT_EQ(mesh->centralTetra(), 1);
  engine::LogCapture log;
  EXPECT_FALSE(gc::loadMeshInto(*mesh, dir / "absent.json"));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.contains("cannot be opened"));
  EXPECT_EQ(mesh->tetrasCount(), 0);
  int32_t ix = 0;
  // Starts at ones, so the zeros expected below must have been written by the call.
  glm::vec4 w(1);
  mesh->getCurrTetra_andBarycentric(ix, {0.2f, 0.2f, 0.2f}, w);
  EXPECT_EQ(w, glm::vec4(0));
}

TEST(GeometryContent, FloatTextIsShortestRoundTrip) {
  EXPECT_EQ(gc::floatText(0.1f), "0.1");
  // The sign of negative zero is dropped, which still compares equal when read back.
  EXPECT_EQ(gc::floatText(-0.0f), "0");
  EXPECT_EQ(gc::floatText(2.0f), "2");
  for (float v : {1.0f / 3.0f, 1e-7f, 123456.79f, -8.485281f}) EXPECT_EQ(std::stof(gc::floatText(v)), v);
}

}  // namespace
}  // namespace hw
