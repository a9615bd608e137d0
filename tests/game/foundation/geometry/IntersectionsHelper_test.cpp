/*
 * Checks overlap tests, segment queries, signed mesh volume and a placed rectangle against values
 * worked out by hand. Most tests walk a small table in which some cases sit exactly on a boundary
 * and others just past it, because the helpers differ there: the box, plane and screen rectangle
 * tests count touching as a hit, while the 2D triangle and right-of-line tests are strict.
 * Degenerate input such as empty lists, zero directions and coincident points is covered as well.
 * The volume tests share a cube builder whose winding can be reversed.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "game/foundation/geometry/GeometryFunctions.h"
#include "game/foundation/geometry/IntersectionsHelper.h"
#include "game/foundation/geometry/Rect3d.h"

namespace hw {
namespace {

using IH = IntersectionsHelper;

TEST(IntersectionsHelper, RectOverlapOnA100x100ScreenCountsTouchingAsOverlap) {
  engine::World world;
  world.screenWidth = 100;
  world.screenHeight = 100;
  auto* cam = world.createObject("cam")->addComponent<engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 50;
  // World corners for screen rectangles, found through the camera itself.
  auto rect = [&](glm::vec2 lo, glm::vec2 hi) {
    // The cases are written in pixels, while the helper takes world corners.
    return WorldRect{cam->screenToWorldPoint({lo, 10}), cam->screenToWorldPoint({hi, 10})};
  };
  struct Case {
    glm::vec2 lo, hi;
    bool overlaps;
  };
  // The screen behaves as if shrunk by one pixel on each side, to 1..99. A left edge at 99 touches
  // it and one at 99.5 misses; a right edge at 1 touches and one at 0.5 misses. The last case
  // encloses the whole screen, so no corner of the rectangle lies on it, and it must still count.
  const Case cases[] = {
      {{99, 10}, {120, 20}, true},    {{99.5f, 10}, {120, 20}, false}, {{-20, 10}, {1, 20}, true},
      {{-20, 10}, {0.5f, 20}, false}, {{10, 99}, {20, 130}, true},     {{10, 99.5f}, {20, 130}, false},
      {{40, 40}, {60, 60}, true},     {{-50, -50}, {150, 150}, true},
  };
  for (const Case& c : cases) {
    const WorldRect e = rect(c.lo, c.hi);
    EXPECT_EQ(IH::is_rectTransformsOverlap(*cam, e, nullptr), c.overlaps) << c.lo.x << "," << c.lo.y;
  }
  // With a viewport rectangle (20..60 on screen, shrunk to 21..59).
  const WorldRect vp = rect({20, 20}, {60, 60});
  EXPECT_TRUE(IH::is_rectTransformsOverlap(*cam, rect({59, 30}, {70, 40}), &vp));
  EXPECT_FALSE(IH::is_rectTransformsOverlap(*cam, rect({59.5f, 30}, {70, 40}), &vp));
}

// A plane is a normal and an offset, and a point's signed distance is dot(normal, point) + offset.
TEST(IntersectionsHelper, BoxAgainstFrustumPlanes) {
  // A unit cube frustum |x|,|y|,|z| <= 1, normals pointing inward.
  const std::vector<Plane> cube{{{1, 0, 0}, 1},  {{-1, 0, 0}, 1}, {{0, 1, 0}, 1},
                                {{0, -1, 0}, 1}, {{0, 0, 1}, 1},  {{0, 0, -1}, 1}};
  struct Case {
    Bounds b;
    intersectionTest r;
  };
  // For the box at x = 5, the plane (-1, 0, 0) with offset 1 gives -5 + 1 = -4, below minus the
  // box's reach of 0.5, so it is outside. At x = 0.5 the distance is 0.5, equal to the reach, and
  // that is still INTERSECTS: INSIDE needs a distance strictly greater.
  const Case cases[] = {
      {{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, intersectionTest::INSIDE},
      {{{5, 0, 0}, {0.5f, 0.5f, 0.5f}}, intersectionTest::OUTSIDE},
      {{{0, 0, -5}, {0.5f, 0.5f, 0.5f}}, intersectionTest::OUTSIDE},  // behind the last plane only
      {{{1, 0, 0}, {0.5f, 0.5f, 0.5f}}, intersectionTest::INTERSECTS},
      {{{0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}}, intersectionTest::INTERSECTS},  // touching a plane from inside
  };
  for (const Case& c : cases) EXPECT_EQ(IH::AABBFrustum_intersect(c.b, cube), c.r) << c.b.center.x;
  // Cut by the first plane while wholly behind a later one: INTERSECTS, the later plane unexamined.
  const std::vector<Plane> two{{{1, 0, 0}, 0}, {{0, 1, 0}, -10}};
  // The result depends on the order of the planes: the first gives distance 0 and settles the
  // answer, though the second would give -10 against a reach of 1.
  EXPECT_EQ(IH::AABBFrustum_intersect({{0, 0, 0}, {1, 1, 1}}, two), intersectionTest::INTERSECTS);
  // Without planes nothing can put the box outside.
  EXPECT_EQ(IH::AABBFrustum_intersect({{0, 0, 0}, {1, 1, 1}}, {}), intersectionTest::INSIDE);
}

// The box is centred on the origin with half size h, and the plane passes through p. With the
// normal along y only the height of p counts, and a height of exactly 1 or -1 still hits.
TEST(IntersectionsHelper, PlaneAgainstBox) {
  const glm::vec3 h(1, 1, 1), n(0, 1, 0);
  struct Case {
    glm::vec3 p;
    bool hit;
  };
  for (const Case& c : {Case{{0, 0.5f, 0}, true}, Case{{0, 1, 0}, true}, Case{{0, 1.5f, 0}, false},
                        Case{{0, -1.5f, 0}, false}, Case{{0, -1, 0}, true}})
    EXPECT_EQ(IH::planeAABB_intersect(c.p, n, h), c.hit) << c.p.y;
  // The plane's offset is 3 * 0.5 + 3 * 0.5 = 3 and the box reaches 3 + 3 = 6 along the same
  // normal. Both sides scale with the normal's length, so it cancels out.
  EXPECT_TRUE(IH::planeAABB_intersect({0.5f, 0.5f, 0}, {3, 3, 0}, h));  // normal of any length
}

TEST(IntersectionsHelper, TriangleAgainstBox) {
  const glm::vec3 c(0, 0, 0), h(0.5f, 0.5f, 0.5f);
  using Tri = std::array<glm::vec3, 3>;
  struct Case {
    const char* name;
    Tri t;
    bool hit;
  };
  // The tilted triangle has the normal (1.8, 1.8, -0.81) and offset 2.43, while the box reaches
  // only 0.5 * 4.41 = 2.205 along it. For the hypotenuse case the smallest x + y of the triangle
  // is 1.9 and the largest of the box is 1. Dropping either kind of axis would turn one of these
  // into a false hit. The single-point triangle has zero edges, and axes made from them project
  // everything to 0, so they separate nothing.
  const Case cases[] = {
      {"corner triangle", {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}, true},
      {"moved away", {glm::vec3(2, 0, 0), glm::vec3(3, 0, 0), glm::vec3(2, 1, 0)}, false},
      {"on the face z=0.5", {glm::vec3(0, 0, 0.5f), glm::vec3(1, 0, 0.5f), glm::vec3(0, 1, 0.5f)}, true},
      {"just above the face", {glm::vec3(0, 0, 0.51f), glm::vec3(1, 0, 0.51f), glm::vec3(0, 1, 0.51f)}, false},
      {"large, cutting through", {glm::vec3(-5, -5, 0.1f), glm::vec3(5, -5, 0.1f), glm::vec3(0, 5, 0.1f)}, true},
      // Overlaps the box on x, y and z, but its own plane passes beyond a corner.
      {"tilted past a corner", {glm::vec3(0.9f, 0, -1), glm::vec3(0, 0.9f, -1), glm::vec3(0.9f, 0.9f, 1)}, false},
      // Overlaps on x, y, z and its plane z = 0; only the edge axis (1, 1, 0) separates it.
      {"hypotenuse past a corner",
       {glm::vec3(0.4f, 1.5f, 0), glm::vec3(1.5f, 0.4f, 0), glm::vec3(1.5f, 1.5f, 0)},
       false},
      {"degenerate point inside",
       {glm::vec3(0.1f, 0.1f, 0.1f), glm::vec3(0.1f, 0.1f, 0.1f), glm::vec3(0.1f, 0.1f, 0.1f)},
       true},
  };
  for (const Case& k : cases) EXPECT_EQ(IH::triAABB_intesect(c, h, k.t), k.hit) << k.name;
}

TEST(IntersectionsHelper, SeparatingAxisProjectOfNoPointsLeavesMinAboveMax) {
  float lo = 0, hi = 0;
  // With no points the range must come out inverted, so a caller can tell it from a real range
  // such as 0..0.
  IH::SeparatingAxisProject({}, {1, 0, 0}, lo, hi);
  EXPECT_GT(lo, hi);
  const std::vector<glm::vec3> pts{{1, 2, 3}, {-4, 0, 1}};
  // The axis is not normalised: z values 3 and 1 times 2 give 6 and 2.
  IH::SeparatingAxisProject(pts, {0, 0, 2}, lo, hi);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 6.0f);
}

TEST(IntersectionsHelper, RayAgainstBox) {
  const glm::vec3 c(0, 0, 0), h(1, 1, 1);
  struct Case {
    engine::Ray r;
    bool hit;
  };
  // The ray with slope 0.5 is within the box's x range for t from 4 to 6 but within its y range
  // only from 8 to 12, so it misses. A zero direction reduces the ray to its origin, which hits
  // only when it lies in the box. A ray running along the face y = 1 counts as a hit.
  const Case cases[] = {
      {{{-5, 0, 0}, {1, 0, 0}}, true},   {{{-5, 0, 0}, {-1, 0, 0}}, false},  // pointing away
      {{{0, 0, 0}, {0, 0, 1}}, true},    {{{-5, 2, 0}, {1, 0, 0}}, false},     {{{-5, 1, 0}, {1, 0, 0}}, true},
      {{{-5, -5, -5}, {1, 1, 1}}, true}, {{{-5, -5, 0}, {1, 0.5f, 0}}, false}, {{{0.5f, 0.5f, 0.5f}, {0, 0, 0}}, true},
      {{{3, 0, 0}, {0, 0, 0}}, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(IH::aabb_ray_intersect(c, h, k.r), k.hit) << k.r.origin.x << "," << k.r.origin.y;
}

// Points on an edge or a corner are outside. Each case runs with b and c swapped too, since the
// reversed order flips the sign of every edge test.
TEST(IntersectionsHelper, PointInside2DTriangleIsStrictAndWindingFree) {
  const glm::vec2 a(0, 0), b(1, 0), c(0, 1);
  struct Case {
    glm::vec2 p;
    bool in;
  };
  for (const Case& k : {Case{{0.25f, 0.25f}, true}, Case{{0.5f, 0}, false}, Case{{0, 0}, false},
                        Case{{0.5f, 0.5f}, false}, Case{{1, 1}, false}, Case{{0.1f, 0.8f}, true}}) {
    EXPECT_EQ(IH::is_2DPointInside_2DTri(a, b, c, k.p), k.in) << k.p.x << "," << k.p.y;
    EXPECT_EQ(IH::is_2DPointInside_2DTri(a, c, b, k.p), k.in) << "other winding";
  }
  // With all corners in one place every edge test yields zero, which a strict test must not take
  // as inside.
  EXPECT_FALSE(IH::is_2DPointInside_2DTri(a, a, a, a));  // degenerate triangle
}

TEST(IntersectionsHelper, SegmentDistanceAndClosestPoint) {
  const glm::vec3 a(0, 0, 0), b(10, 0, 0);
  struct Case {
    glm::vec3 q, closest;
    float distance;
  };
  // The point (-2, 1, 0) projects before the start, so it is held to a, and the distance is sqrt(4
  // + 1).
  const Case cases[] = {
      {{3, 5, 0}, {3, 0, 0}, 5},
      {{-2, 1, 0}, {0, 0, 0}, std::sqrt(5.0f)},
      {{12, 0, 0}, {10, 0, 0}, 2},
      {{10, 3, 4}, {10, 0, 0}, 5},
  };
  for (const Case& k : cases) {
    // The argument order differs between the two helpers: this one takes the query point last, the
    // next one takes it first.
    EXPECT_EQ(IH::closestPoint_onSegment(a, b, k.q), k.closest);
    EXPECT_FLOAT_EQ(IH::FindDistanceToSegment(k.q, a, b), k.distance);
  }
  const glm::vec3 p(1, 1, 1);
  EXPECT_FLOAT_EQ(IH::FindDistanceToSegment({1, 4, 5}, p, p), 5.0f);
  EXPECT_EQ(IH::closestPoint_onSegment(p, p, {7, 7, 7}), p);  // coincident ends: the first end
}

// Right means the side of cross(forward, up), and for +z and +y that is -x. Anyone expecting +x
// gets the opposite answer.
TEST(IntersectionsHelper, RightOfSegmentAndAxis) {
  const glm::vec3 back(0, 0, 0), fwd(0, 0, 1), up(0, 1, 0);
  EXPECT_TRUE(IH::isPoint_onRightOfSegment({-1, 0, 0}, back, fwd, up));
  EXPECT_FALSE(IH::isPoint_onRightOfSegment({1, 0, 0}, back, fwd, up));
  EXPECT_FALSE(IH::isPoint_onRightOfSegment({0, 0, 5}, back, fwd, up));  // on the line: strict
  EXPECT_TRUE(IH::isVector_onRightOfAxis({-1, 0, 0}, fwd, up));
  EXPECT_FALSE(IH::isVector_onRightOfAxis({1, 0, 0}, fwd, up));
}

// Builds a closed unit cube split over two sub-meshes, neither of which is closed alone. With flip
// set, each triangle has its last two indices swapped, which reverses its winding.
MeshArrays unitCubeInTwoSubMeshes(bool flip) {
  MeshArrays m;
  // The bits of the index are the coordinates, x lowest: vertex 5 is binary 101, hence (1, 0, 1).
  for (int i = 0; i < 8; ++i) m.vertices.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  // Outward-wound quads as two triangles each: -x, +x, -y | +y, -z, +z.
  const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  m.subMeshes.resize(2);
  for (int f = 0; f < 6; ++f) {
    const int* q = quads[f];
    std::vector<int32_t> tris{q[0], q[1], q[2], q[0], q[2], q[3]};
    if (flip) std::swap(tris[1], tris[2]), std::swap(tris[4], tris[5]);
    auto& sub = m.subMeshes[f < 3 ? 0 : 1];
    sub.insert(sub.end(), tris.begin(), tris.end());
  }
  return m;
}

// Faces through the origin add no volume, so the first sub-mesh contributes a third through +x and
// the second two thirds through +y and +z. Leaving one out would show at once.
TEST(GeometryFunctions, ClosedCubeVolumeAddsBothSubMeshesAndFollowsTheWinding) {
  const MeshArrays cube = unitCubeInTwoSubMeshes(false);
  const float v = GeometryFunctions::getVolume_allSubMeshes(&cube);
  // Each triangle uses the factor 0.166666 and not an exact sixth, and six of those make 0.999996.
  // The sign is left open here and checked through the flipped cube below.
  EXPECT_NEAR(std::abs(v), 0.999996f, 1e-6f);
  const MeshArrays flipped = unitCubeInTwoSubMeshes(true);
  EXPECT_NEAR(GeometryFunctions::getVolume_allSubMeshes(&flipped), -v, 1e-6f);
  EXPECT_EQ(GeometryFunctions::getVolume_allSubMeshes(nullptr), 0.0f);
  EXPECT_FLOAT_EQ(GeometryFunctions::SignedVolumeOfTriangle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0.166666f);
}

TEST(GeometryFunctions, IncompleteTriplesAndBadIndicesAreSkipped) {
  const std::vector<glm::vec3> v{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Only the first triple counts: the second names vertex 9 of a list of three, and the last two
  // indices form no full triangle.
  const std::vector<int32_t> tris{0, 1, 2, 0, 1, 9, 2, 1};
  EXPECT_FLOAT_EQ(GeometryFunctions::getVolumeFromTris(v, tris), 0.166666f);
}

TEST(Rect3d, NearestPointAndFrontUnderTheIdentityAndAMovedPlacement) {
  // Width 2 and height 1, centred, so local points are held to x in [-1, 1], y in [-0.5, 0.5] and
  // z = 0.
  const Rect3d r(2, 1);
  const glm::mat4 I(1.0f);
  EXPECT_EQ(r.nearestPointOnQuad(I, {5, 3, 7}), glm::vec3(1, 0.5f, 0));
  EXPECT_EQ(r.nearestPointOnQuad(I, {0.2f, -0.1f, -3}), glm::vec3(0.2f, -0.1f, 0));
  EXPECT_TRUE(r.isInFront(I, {0, 0, 2}));
  EXPECT_FALSE(r.isInFront(I, {0, 0, -2}));
  // A point in the rectangle's own plane is not in front.
  EXPECT_FALSE(r.isInFront(I, {0.3f, 0.2f, 0}));
  // Moved to (0, 0, 10), scaled by 2: the rectangle spans x in [-2, 2], y in [-1, 1].
  const glm::mat4 M = glm::scale(glm::translate(I, {0, 0, 10}), {2, 2, 2});
  // In local space the point is (2.5, -2.5, -5), which is held to (1, -0.5, 0) and placed back at
  // (2, -1, 10).
  const glm::vec3 q = r.nearestPointOnQuad(M, {5, -5, 0});
  EXPECT_NEAR(q.x, 2, 1e-6f);
  EXPECT_NEAR(q.y, -1, 1e-6f);
  EXPECT_NEAR(q.z, 10, 1e-6f);
  EXPECT_EQ(r.nearestPointOnQuad(glm::mat4(0.0f), {1, 2, 3}), glm::vec3(0));  // singular: the centre
}

TEST(Rect3D_holder, PlacementRaisedByTheHeightOffset) {
  engine::World world;
  auto* go = world.createObject("quad");
  go->transform().setPosition({1, 2, 3});
  auto* holder = go->addComponent<Rect3D_holder>();
  holder->heightOffset = 4;
  EXPECT_EQ(glm::vec3(holder->getTRS_withHeightOffset()[3]), glm::vec3(1, 6, 3));
  // The query lies straight ahead of the raised centre, so the distance is 8 - 3 = 5 whatever the
  // rectangle's size.
  EXPECT_FLOAT_EQ(holder->DistanceToNearestPoint({1, 6, 8}), 5.0f);
  EXPECT_TRUE(holder->isInFront({1, 6, 8}));
  EXPECT_FALSE(holder->isInFront({1, 6, -8}));
}

}  // namespace
}  // namespace hw
