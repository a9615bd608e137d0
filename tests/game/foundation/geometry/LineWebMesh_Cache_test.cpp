#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/geometry/LineWebMesh_Cache.h"

namespace hw {
namespace {

// A template: a square tube cross-section of four vertices at z = 0 and four at z = 1, with the
// outward normals of its side faces, and eight triangles.
MeshArrays tube() {
  MeshArrays m;
  const glm::vec2 c[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < 4; ++i) {
      m.vertices.emplace_back(c[i], z);
      m.normals.push_back(glm::normalize(glm::vec3(c[i], 0)));
    }
  std::vector<int32_t> t;
  for (int i = 0; i < 4; ++i) {
    const int a = i, b = (i + 1) % 4;
    t.insert(t.end(), {a, b, b + 4, a, b + 4, a + 4});
  }
  m.setTriangles(t);
  return m;
}

TEST(LineWebMesh_Cache, SegmentStretchesTheTemplateAlongItself) {
  LineWebMesh_Cache cache;
  const MeshArrays t = tube();
  cache.AddLine(t, {1, 2, 3}, {1, 2, 8});
  ASSERT_EQ(cache.verts().size(), 8u);
  EXPECT_NEAR(glm::length(cache.verts()[0] - glm::vec3(0.9f, 1.9f, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(cache.verts()[6] - glm::vec3(1.1f, 2.1f, 8)), 0, 1e-5f);
}

TEST(LineWebMesh_Cache, NormalsStayUnitAndPerpendicularToTheStretchedSurface) {
  LineWebMesh_Cache cache;
  MeshArrays t = tube();
  // A slanted template normal: stretching the tube along z must tilt it toward the cross-section.
  t.normals[0] = glm::normalize(glm::vec3(1, 0, 1));
  cache.AddLine(t, {0, 0, 0}, {7, 0, 0});
  for (const glm::vec3& n : cache.normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  // Surface tangent of the side x=1 running along the tube stays perpendicular to its normal.
  const glm::vec3 along = cache.verts()[5] - cache.verts()[1];
  EXPECT_NEAR(glm::dot(glm::normalize(along), cache.normals()[1]), 0.0f, 1e-5f);
  // The slanted normal: the surface z = x (template) becomes far steeper once z is stretched 70 times
  // more than x, so the normal turns almost fully to the cross-section direction.
  const glm::vec3 n0 = cache.normals()[0];
  const glm::vec3 axis(1, 0, 0);  // the segment's direction
  EXPECT_LT(std::abs(glm::dot(n0, axis)), 0.02f);
}

TEST(LineWebMesh_Cache, ZeroLengthSegmentGivesNoNaN) {
  LineWebMesh_Cache cache;
  cache.AddLine(tube(), {2, 2, 2}, {2, 2, 2});
  for (const glm::vec3& v : cache.verts()) EXPECT_FALSE(std::isnan(v.x + v.y + v.z));
  for (const glm::vec3& n : cache.normals()) EXPECT_FALSE(std::isnan(n.x + n.y + n.z));
}

TEST(LineWebMesh_Cache, RemovingTheMiddleSegmentReindexesTheLastOne) {
  LineWebMesh_Cache cache;
  const MeshArrays t = tube();
  cache.AddLine(t, {0, 0, 0}, {1, 0, 0});
  cache.AddLine(t, {0, 0, 0}, {0, 1, 0});
  cache.AddLine(t, {0, 0, 0}, {0, 0, 1});
  const std::vector<glm::vec3> lastVerts(cache.verts().begin() + 16, cache.verts().end());
  const std::vector<int32_t> lastTris(cache.tris().begin() + 48, cache.tris().end());
  cache.RmvLine(t, 1);
  ASSERT_EQ(cache.verts().size(), 16u);
  ASSERT_EQ(cache.tris().size(), 48u);
  EXPECT_EQ(std::vector<glm::vec3>(cache.verts().begin() + 8, cache.verts().end()), lastVerts);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(cache.tris()[24 + i], lastTris[i] - 8);
  EXPECT_EQ(*std::min_element(cache.tris().begin() + 24, cache.tris().end()), 8);
  cache.RmvLine(t, 5);  // ignored
  EXPECT_EQ(cache.verts().size(), 16u);
}

TEST(LineWebMesh_Cache, SubstituteMovesOnlyThatSegmentAndApplyClearFillTheMesh) {
  LineWebMesh_Cache cache;
  const MeshArrays t = tube();
  cache.AddLine(t, {0, 0, 0}, {1, 0, 0});
  cache.AddLine(t, {0, 0, 0}, {0, 1, 0});
  const auto first = std::vector<glm::vec3>(cache.verts().begin(), cache.verts().begin() + 8);
  const auto tris = cache.tris();
  cache.SubstituteLine(t, 1, {5, 5, 5}, {5, 5, 9});
  EXPECT_EQ(std::vector<glm::vec3>(cache.verts().begin(), cache.verts().begin() + 8), first);
  EXPECT_NEAR(cache.verts()[12].z, 9.0f, 1e-5f);
  EXPECT_EQ(cache.tris(), tris);
  MeshArrays out;
  cache.ApplyToMesh(out);
  EXPECT_EQ(out.vertices.size(), 16u);
  ASSERT_EQ(out.subMeshes.size(), 1u);
  EXPECT_EQ(out.subMeshes[0], tris);
  cache.ClearLines(out);
  EXPECT_TRUE(cache.verts().empty());
  EXPECT_TRUE(out.vertices.empty());
  EXPECT_TRUE(out.subMeshes[0].empty());
}

}  // namespace
}  // namespace hw
