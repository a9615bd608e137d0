// The Delaunay bake, checked by the properties of its output, and the run-time walk over baked meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "engine/core/world.h"
#include "game/foundation/geometry/DelaunayMesh.h"
#include "tools/geometry_bake/delaunay_bake.h"

namespace hw {
namespace {

using geometry_content::MeshRecord;

// x runs fastest, then z, then y, so the point at (x, y, z) has index x + nx * (z + nz * y). A
// count of 1 leaves that axis without extent, which the coplanar case below relies on.
std::vector<glm::vec3> grid(int nx, int ny, int nz, glm::vec3 step) {
  std::vector<glm::vec3> p;
  for (int y = 0; y < ny; ++y)
    for (int z = 0; z < nz; ++z)
      for (int x = 0; x < nx; ++x) p.push_back(glm::vec3(x, y, z) * step);
  return p;
}

std::vector<glm::vec3> randomCloud(int n, glm::vec3 size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<glm::vec3> p;
  for (int i = 0; i < n; ++i) p.push_back(glm::vec3(u(rng), u(rng), u(rng)) * size);
  return p;
}

std::vector<glm::vec3> sphere(int n, float r) {  // every point on one sphere: fully cospherical
  std::vector<glm::vec3> p;
  const float golden = 2.39996323f;
  for (int i = 0; i < n; ++i) {
    // The half-step offset keeps points off the poles: with n = 60 the first y is 1 - 2 * 0.5 / 60
    // = 0.983. rad is the radius of the circle at that height.
    const float y = 1 - 2 * (i + 0.5f) / n, rad = std::sqrt(1 - y * y);
    p.push_back(r * glm::vec3(std::cos(golden * i) * rad, y, std::sin(golden * i) * rad));
  }
  return p;
}

// Six times the signed volume, from the triple product of the edges that meet at w. Swapping two
// vertices flips the sign, so the result checks vertex order as well as size.
double volume6(const MeshRecord& m, const DelaunayMeshTetra& t) {
  const glm::dvec3 x(m.verts[t._x_ix]), y(m.verts[t._y_ix]), z(m.verts[t._z_ix]), w(m.verts[t._w_ix]);
  return glm::dot(x - w, glm::cross(y - w, z - w));
}

struct PointSet {
  const char* name;
  std::vector<glm::vec3> points;
  double hullVolume;  // < 0 when not checked
};

class BakedMesh : public ::testing::TestWithParam<PointSet> {};

TEST_P(BakedMesh, IsAValidDelaunayTetrahedralisation) {
  const auto& pts = GetParam().points;
  const auto baked = bake::bakeDelaunayMesh(pts);
  ASSERT_TRUE(baked.ok) << baked.error;
  const MeshRecord& m = baked.mesh;
  ASSERT_TRUE(DelaunayMesh::checkMesh(m.verts, m.tetras, m.centralTetra));
  EXPECT_TRUE(m.bake_upToDate);
  double extent = 0;
  // The largest distance from the first point sets the length scale, so the sliver limit below
  // suits a 0.3 wide grid as well as a 20 wide cloud.
  for (const auto& p : pts) extent = std::max(extent, double(glm::length(p - pts[0])));
  double total = 0;
  std::set<int> used;
  for (size_t i = 0; i < m.tetras.size(); ++i) {
    const DelaunayMeshTetra& t = m.tetras[i];
    const double v6 = volume6(m, t);
    // Positive (x, y, z, w order) and no flat slivers even where points are cospherical.
    EXPECT_GT(v6, 1e-6 * extent * extent * extent) << "tetra " << i;
    total += v6 / 6;
    for (int k = 0; k < 4; ++k) {
      used.insert(t.getVertIx(k));
      const int nb = t.getNeighborIx(k);
      if (nb < 0) continue;
      // Symmetric neighbours sharing exactly the face opposite vertex k.
      const DelaunayMeshTetra& u = m.tetras[nb];
      EXPECT_TRUE(u.isNeighbor(static_cast<int>(i))) << i << " -> " << nb;
      int shared = 0;
      for (int a = 0; a < 4; ++a)
        if (a != k && u.vertIx_to_01234(t.getVertIx(a)) >= 0) ++shared;
      EXPECT_EQ(shared, 3);
      EXPECT_LT(u.vertIx_to_01234(t.getVertIx(k)), 0);
    }
    // Empty circumsphere: no other point clearly inside.
    const glm::dvec3 a(m.verts[t._x_ix]), b(m.verts[t._y_ix]), c(m.verts[t._z_ix]), d(m.verts[t._w_ix]);
    // The centre is equally far from all four corners, so each edge e from a satisfies dot(e,
    // centre - a) = dot(e, e) / 2. glm fills matrices by column, hence the transpose to make the
    // edges rows. For the corner tetrahedron of a unit cube at the origin this gives (0.5, 0.5,
    // 0.5) and r2 = 0.75.
    const glm::dmat3 A(b - a, c - a, d - a);
    const glm::dvec3 rhs(glm::dot(b - a, b - a) / 2, glm::dot(c - a, c - a) / 2, glm::dot(d - a, d - a) / 2);
    const glm::dvec3 centre = a + glm::inverse(glm::transpose(A)) * rhs;
    const double r2 = glm::dot(centre - a, centre - a);
    for (size_t j = 0; j < pts.size(); ++j) {
      const glm::dvec3 q(pts[j]);
      // The tetrahedron's own corners and cospherical points lie on the sphere, so the relative
      // margin lets rounding put them slightly inside.
      EXPECT_GE(glm::dot(q - centre, q - centre), r2 * (1 - 1e-6)) << "point " << j << " inside tetra " << i;
    }
  }
  EXPECT_EQ(used.size(), pts.size());  // no point was lost
  // A gap between tetrahedra would lower the sum and an overlap would raise it.
  if (GetParam().hullVolume > 0) {
    EXPECT_NEAR(total, GetParam().hullVolume, 1e-4 * GetParam().hullVolume);
  }
}

// Grid volumes follow from the steps between points: 5x3x4 points span 4 * 2 = 8, 2 * 1.5 = 3 and
// 3 * 2 = 6. The fine grid spans 3 * 0.1 = 0.3 per axis, and 0.3 cubed is 0.027.
INSTANTIATE_TEST_SUITE_P(
    PointSets, BakedMesh,
    ::testing::Values(PointSet{"single_tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0 / 6},
                      PointSet{"unit_cube_corners", grid(2, 2, 2, {1, 1, 1}), 1},
                      PointSet{"probe_grid_5x3x4", grid(5, 3, 4, {2, 1.5f, 2}), 8 * 3 * 6},
                      PointSet{"fine_grid_non_integer", grid(4, 4, 4, {0.1f, 0.1f, 0.1f}), 0.027},
                      PointSet{"random_cloud", randomCloud(120, {20, 5, 20}, 7), -1},
                      PointSet{"points_on_a_sphere", sphere(60, 3), -1},
                      PointSet{"far_from_origin", grid(3, 2, 3, {1, 1, 1}), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DelaunayBake, FarFromTheOriginStillBakes) {
  auto pts = grid(3, 3, 3, {1, 1, 1});
  // Whole numbers of this size are exact in float, so the shift keeps the grid's shape and its
  // volume stays 2 * 2 * 2 = 8.
  for (auto& p : pts) p += glm::vec3(5000, -3000, 2000);
  const auto baked = bake::bakeDelaunayMesh(pts);
  ASSERT_TRUE(baked.ok) << baked.error;
  double total = 0;
  for (const auto& t : baked.mesh.tetras) total += volume6(baked.mesh, t) / 6;
  EXPECT_NEAR(total, 8.0, 1e-2);
}

TEST(DelaunayBake, RefusesPointSetsWithoutAVolume) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> points;
    const char* reason;
  };
  // Point numbers in the reasons count from 0: the duplicate case repeats point 1 as point 4. The
  // coplanar and collinear sets have enough points, so it is their shape that is refused.
  const Case cases[] = {
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "at least 4"},
      {"coplanar", grid(3, 1, 3, {1, 1, 1}), "no volume"},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, "no volume"},
      {"duplicate", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, "points 1 and 4 coincide"},
      {"not finite", {{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}, {0, 0, 1}}, "point 2 is not finite"},
  };
  for (const Case& c : cases) {
    const auto r = bake::bakeDelaunayMesh(c.points);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(DelaunayBake, SameInputGivesTheSameMesh) {
  const auto pts = randomCloud(80, {10, 10, 10}, 3);
  const auto a = bake::bakeDelaunayMesh(pts), b = bake::bakeDelaunayMesh(pts);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(geometry_content::toJson(a.mesh), geometry_content::toJson(b.mesh));
}

// The run-time walk over baked meshes ---------------------------------------------------------

class Walk : public ::testing::Test {
 protected:
  void bakeInto(const std::vector<glm::vec3>& pts) {
    const auto baked = bake::bakeDelaunayMesh(pts);
    ASSERT_TRUE(baked.ok) << baked.error;
    mesh = world.createObject("probes")->addComponent<DelaunayMesh>();
    ASSERT_TRUE(geometry_content::applyTo(*mesh, baked.mesh));
  }
  // Calls the walk until it gives non-zero weights (it resumes where it stopped), at most `calls` times.
  glm::vec4 locate(int32_t& ix, glm::vec3 p, int calls, int* used = nullptr) {
    glm::vec4 w(0);
    for (int c = 1; c <= calls; ++c) {
      mesh->getCurrTetra_andBarycentric(ix, p, w);
      if (used) *used = c;
      // Weights that blend to a point sum to 1, so an all-zero vector cannot be an answer and can
      // mean that the walk needs another call.
      if (w != glm::vec4(0)) break;
    }
    return w;
  }
  // ix must be the tetrahedron index that the walk left together with w. Matching weights give
  // back the searched point even when some are negative, because the same sum extrapolates outside
  // the hull.
  glm::vec3 blend(int32_t ix, glm::vec4 w) const {
    const DelaunayMeshTetra& t = mesh->tetras()[ix];
    return w.x * mesh->getVert(t._x_ix) + w.y * mesh->getVert(t._y_ix) + w.z * mesh->getVert(t._z_ix) +
           w.w * mesh->getVert(t._w_ix);
  }
  engine::World world;
  DelaunayMesh* mesh = nullptr;
};

TEST_F(Walk, WeightsSumToOneAndReproduceThePointInside) {
  bakeInto(grid(5, 3, 5, {3, 2, 3}));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.01f, 0.99f);
  for (int i = 0; i < 300; ++i) {
    // The grid spans 12 x 4 x 12, and the 0.01 to 0.99 range keeps p off its faces, so no weight
    // should come out negative.
    const glm::vec3 p(u(rng) * 12, u(rng) * 4, u(rng) * 12);
    int32_t ix = mesh->centralTetra();
    const glm::vec4 w = locate(ix, p, 20);
    ASSERT_NE(w, glm::vec4(0)) << "never found";
    EXPECT_GE(std::min(std::min(w.x, w.y), std::min(w.z, w.w)), 0.0f);
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(blend(ix, w) - p), 0.0f, 1e-4f);
  }
}

TEST_F(Walk, SmallMovesBetweenFramesAreFoundInOneCall) {
  bakeInto(randomCloud(150, {20, 6, 20}, 5));
  int32_t ix = mesh->centralTetra();
  glm::vec3 p(16, 3, 10);  // the path's start
  ASSERT_NE(locate(ix, p, 50), glm::vec4(0));
  for (int frame = 0; frame < 600; ++frame) {
    const float a = frame * 0.01f;
    // A circle of radius 6 at 0.01 rad a frame moves p about 0.06 sideways and at most 0.03 in
    // height. ix carries over between frames, so one call has only a short way to walk.
    p = glm::vec3(10 + 6 * std::cos(a), 3 + std::sin(3 * a), 10 + 6 * std::sin(a));
    glm::vec4 w;
    mesh->getCurrTetra_andBarycentric(ix, p, w);
    ASSERT_NE(w, glm::vec4(0)) << "frame " << frame;
    EXPECT_NEAR(glm::length(blend(ix, w) - p), 0.0f, 1e-3f);
  }
}

TEST_F(Walk, PointsOutsideTheHullStopAtAHullFaceAndExtrapolate) {
  bakeInto(grid(3, 3, 3, {2, 2, 2}));
  for (glm::vec3 p : {glm::vec3(-3, 2, 2), glm::vec3(2, 9, 2), glm::vec3(2, 2, -0.5f), glm::vec3(30, -30, 30)}) {
    int32_t ix = mesh->centralTetra();
    const glm::vec4 w = locate(ix, p, 20);
    ASSERT_NE(w, glm::vec4(0));
    const float mn = std::min(std::min(w.x, w.y), std::min(w.z, w.w));
    EXPECT_LT(mn, 0.0f);
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(blend(ix, w) - p), 0.0f, 1e-3f * glm::length(p));
    // The walk stopped because the face it would cross is on the hull.
    const DelaunayMeshTetra& t = mesh->tetras()[ix];
    const float ws[4] = {w.x, w.y, w.z, w.w};
    // The most negative weight belongs to the vertex opposite the face to cross: weights (0.6,
    // -0.9, 0.8, 0.5) give k = 1. A tie for the smallest goes to the later vertex.
    int k = 3;
    if (ws[0] < ws[1] && ws[0] < ws[2] && ws[0] < ws[3])
      k = 0;
    else if (ws[1] < ws[2] && ws[1] < ws[3])
      k = 1;
    else if (ws[2] < ws[3])
      k = 2;
    EXPECT_EQ(t.getNeighborIx(k), -1);
  }
}

TEST_F(Walk, LongJumpGivesZeroWeightsForAFrameThenResumes) {
  // The strip is 39 long and one cell wide, so the jump from 0.3 to 38.7 crosses more cells than a
  // single call is expected to cover.
  bakeInto(grid(40, 2, 2, {1, 1, 1}));
  int32_t ix = -1;
  const glm::vec3 nearEnd(0.3f, 0.5f, 0.5f), farEnd(38.7f, 0.5f, 0.5f);
  (void)locate(ix, nearEnd, 50);
  glm::vec4 w;
  const int32_t before = ix;
  mesh->getCurrTetra_andBarycentric(ix, farEnd, w);
  EXPECT_EQ(w, glm::vec4(0));
  EXPECT_NE(ix, before);  // moved on, to resume from there
  int calls = 0;
  w = locate(ix, farEnd, 100, &calls);
  ASSERT_NE(w, glm::vec4(0));
  EXPECT_GT(calls, 1);
  EXPECT_NEAR(glm::length(blend(ix, w) - farEnd), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace hw
