/*
 * Checks the walk that finds the tetra holding a point, and the matrix, index lookup and pair
 * types around it. The index passed to getCurrTetra_andBarycentric is both the starting tetra and
 * the result. From there the walk crosses the face opposite the smallest weight until no weight is
 * negative, the hull blocks the way, or ten tetras have been tested. Meshes are built by hand so
 * that every weight can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/core/world.h"
#include "game/foundation/geometry/DelaunayMesh.h"

namespace hw {
namespace {

// Each neighbour index belongs to the face opposite the vertex in the same slot, and -1 marks the
// hull. The matrix turns the offset from the w vertex into the x, y and z weights; the w weight is
// 1 minus their sum.
DelaunayMeshTetra tetra(int x, int y, int z, int w, int nx, int ny, int nz, int nw, Matrix3x3 m) {
  DelaunayMeshTetra t;
  t._x_ix = x, t._y_ix = y, t._z_ix = z, t._w_ix = w;
  t._x_neighborIx = nx, t._y_neighborIx = ny, t._z_neighborIx = nz, t._w_neighborIx = nw;
  t._invMtx = m;
  return t;
}

class UnitTetra : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
    // With w at the origin and the other vertices on the unit axes, the identity is the right
    // matrix and the first three weights are simply the point's coordinates.
    ASSERT_TRUE(mesh->setMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
                              {tetra(0, 1, 2, 3, -1, -1, -1, -1, Matrix3x3::identity())}, 0, true));
  }
  engine::World world;
  DelaunayMesh* mesh = nullptr;
};

TEST_F(UnitTetra, WeightsOfInsidePointsVerticesAndPointsBeyondTheHull) {
  struct Case {
    glm::vec3 p;
    glm::vec4 w;
  };
  const Case cases[] = {
      {{0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {{1, 0, 0}, {1, 0, 0, 0}},
      {{0, 0, 1}, {0, 0, 1, 0}},
      {{0, 0, 0}, {0, 0, 0, 1}},
      {{2, 0, 0}, {2, 0, 0, -1}},  // beyond a hull face: extrapolated, index kept
  };
  for (const Case& c : cases) {
    int32_t ix = 0;
    glm::vec4 w(-9);
    mesh->getCurrTetra_andBarycentric(ix, c.p, w);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(w, c.w) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST_F(UnitTetra, StartIndexOutsideTheMeshStartsFromTheCentralTetra) {
  // The mesh has a single tetra, so 57 is out of range and the walk begins at the central index 0
  // given to setMesh. The w weight is then 1 - 0.3 = 0.7.
  int32_t ix = 57;
  glm::vec4 w;
  mesh->getCurrTetra_andBarycentric(ix, {0.1f, 0.1f, 0.1f}, w);
  EXPECT_EQ(ix, 0);
  EXPECT_FLOAT_EQ(w.w, 0.7f);
}

TEST_F(UnitTetra, NonFinitePointGivesZeroWeights) {
  int32_t ix = 0;
  glm::vec4 w(1);
  // NaN compares false with everything, so no smallest weight can be chosen; the result is zero
  // weights with the index left as it was.
  mesh->getCurrTetra_andBarycentric(ix, {NAN, 0, 0}, w);
  EXPECT_EQ(w, glm::vec4(0));
  EXPECT_EQ(ix, 0);
}

TEST(DelaunayMesh, EmptyMeshGivesZeroWeights) {
  engine::World world;
  auto* mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
  int32_t ix = 3;
  glm::vec4 w(1);
  mesh->getCurrTetra_andBarycentric(ix, {0, 0, 0}, w);
  // With no tetra to start from, the index comes back as -1, whatever was passed in.
  EXPECT_EQ(ix, -1);
  EXPECT_EQ(w, glm::vec4(0));
}

// Two tetrahedra sharing the face x y z: the second mirrors the first through the plane x + y + z = 1.
TEST(DelaunayMesh, PointOnASharedFaceIsAcceptedByTheFirstTetraTested) {
  engine::World world;
  auto* mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), w0(0, 0, 0), w1(1, 1, 1);
  // The columns are the edges from w to x, y and z, so the inverse maps an offset from w back to
  // its weights.
  auto inv = [&](glm::vec3 w) { return Matrix3x3::Inverse(Matrix3x3(x - w, y - w, z - w)); };
  ASSERT_TRUE(mesh->setMesh({x, y, z, w0, w1},
                            {tetra(0, 1, 2, 3, -1, -1, -1, 1, inv(w0)), tetra(0, 1, 2, 4, -1, -1, -1, 0, inv(w1))}, 0,
                            true));
  // The coordinates add up to 1, which puts the point on the shared plane, where the weight of w
  // is 0 in both tetras. Either start therefore keeps its own index.
  const glm::vec3 onFace(0.2f, 0.3f, 0.5f);
  for (int start : {0, 1}) {
    int32_t ix = start;
    glm::vec4 w;
    mesh->getCurrTetra_andBarycentric(ix, onFace, w);
    EXPECT_EQ(ix, start);
    EXPECT_NEAR(w.w, 0.0f, 1e-6f);
  }
  // A point inside the second tetra is reached from the first across the face opposite w.
  int32_t ix = 0;
  glm::vec4 w;
  // The sum is 1.5, so the first tetra gives w a weight of -0.5 and the walk crosses to tetra 1,
  // where all four weights are 0.25.
  const glm::vec3 p(0.5f, 0.5f, 0.5f);
  mesh->getCurrTetra_andBarycentric(ix, p, w);
  EXPECT_EQ(ix, 1);
  EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-6f);
  const glm::vec3 back = w.x * x + w.y * y + w.z * z + w.w * w1;
  EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-6f);
}

TEST(DelaunayMesh, TieBetweenSmallestWeightsGoesToTheLaterVertex) {
  engine::World world;
  auto* mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
  // Tetra 0 (identity weights from the origin) has the point at (-0.5, -0.5, 1, 1): x and y tie.
  // Across x lies the hull; across y lies tetra 1, which holds the point.
  const glm::vec3 p(-0.5f, -0.5f, 1.0f);
  // In tetra 1 the offset from its w vertex is (0.1, 0.1, 0.1), giving weights 0.1, 0.1, 0.1 and
  // 0.7. Choosing x in the tie would stop at the hull with index 0.
  ASSERT_TRUE(mesh->setMesh({{0, 0, 0}, {-0.6f, -0.6f, 0.9f}},
                            {tetra(0, 0, 0, 0, -1, 1, -1, -1, Matrix3x3::identity()),
                             tetra(1, 1, 1, 1, -1, -1, -1, -1, Matrix3x3::identity())},
                            0, true));
  int32_t ix = 0;
  glm::vec4 w;
  mesh->getCurrTetra_andBarycentric(ix, p, w);
  EXPECT_EQ(ix, 1);
  EXPECT_GE(glm::min(glm::min(w.x, w.y), glm::min(w.z, w.w)), 0.0f);
}

// A chain of twelve tetras, each sending the point on to the next across its x face.
class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
    std::vector<DelaunayMeshTetra> ts;
    // All twelve share the same vertices and matrix, so the weights never change and x is always
    // the way out. Only the last has the hull there.
    for (int i = 0; i < 12; ++i)
      ts.push_back(tetra(0, 1, 2, 3, i + 1 < 12 ? i + 1 : -1, -1, -1, -1, Matrix3x3::identity()));
    ASSERT_TRUE(mesh->setMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, ts, 0, true));
  }
  const glm::vec3 p{-1.0f, 0.2f, 0.2f};  // weights (-1, 0.2, 0.2, 1.6) in every tetra
  engine::World world;
  DelaunayMesh* mesh = nullptr;
};

TEST_F(Chain, WalkGivesUpAfterTenTestsWithZeroWeightsAndResumesNextTime) {
  int32_t ix = 0;
  glm::vec4 w(1);
  // Tests tetras 0 to 9. The tenth test still moves the index on, so the next call starts with a
  // tetra not yet tried.
  mesh->getCurrTetra_andBarycentric(ix, p, w);
  EXPECT_EQ(w, glm::vec4(0));
  EXPECT_EQ(ix, 10);  // the neighbour chosen last, not tested
  mesh->getCurrTetra_andBarycentric(ix, p, w);
  EXPECT_EQ(ix, 11);  // resumed and reached the hull
  EXPECT_FLOAT_EQ(w.x, -1.0f);
}

TEST_F(Chain, TenthTestReachingTheHullIsAHullStopNotAGiveUp) {
  int32_t ix = 2;  // tests 2..11
  glm::vec4 w;
  // The tenth test falls on tetra 11, whose x face is on the hull, so the extrapolated weights are
  // returned instead of zeros.
  mesh->getCurrTetra_andBarycentric(ix, p, w);
  EXPECT_EQ(ix, 11);
  EXPECT_FLOAT_EQ(w.x, -1.0f);
  EXPECT_FLOAT_EQ(w.w, 1.6f);
}

TEST(DelaunayMesh, SetMeshRefusesIndicesOutsideTheLists) {
  engine::World world;
  auto* mesh = world.createObject("mesh")->addComponent<DelaunayMesh>();
  const std::vector<glm::vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::string why;
  // Four vertices allow indices 0 to 3, so 4 is the first one refused, and the message names it.
  EXPECT_FALSE(mesh->setMesh(v, {tetra(0, 1, 2, 4, -1, -1, -1, -1, {})}, 0, true, &why));
  EXPECT_NE(why.find("vertex 4"), std::string::npos);
  // With one tetra, neighbour 1 is out of range, and below it -2 is refused because -1 is the only
  // negative value allowed. A central index of 1 and an empty tetra list fail too.
  EXPECT_FALSE(mesh->setMesh(v, {tetra(0, 1, 2, 3, 1, -1, -1, -1, {})}, 0, true, &why));
  EXPECT_FALSE(mesh->setMesh(v, {tetra(0, 1, 2, 3, -2, -1, -1, -1, {})}, 0, true, &why));
  EXPECT_FALSE(mesh->setMesh(v, {tetra(0, 1, 2, 3, -1, -1, -1, -1, {})}, 1, true, &why));
  EXPECT_FALSE(mesh->setMesh(v, {}, 0, true, &why));
  // None of the refused calls left a tetra behind.
  EXPECT_EQ(mesh->tetrasCount(), 0);
  EXPECT_TRUE(mesh->setMesh(v, {tetra(0, 1, 2, 3, -1, -1, -1, -1, {})}, 0, false));
  EXPECT_EQ(mesh->vertsCount(), 4);
  EXPECT_FALSE(mesh->bake_upToDate());
  // An index past the last vertex yields the zero vector, which cannot be told apart from the real
  // vertex 0 of this mesh.
  EXPECT_EQ(mesh->getVert(7), glm::vec3(0));
}

TEST(DelaunayMeshTetra, IndexLookups) {
  const DelaunayMeshTetra t = tetra(5, 6, 7, 5, 1, 2, 3, -1, {});
  EXPECT_EQ(t.getVertIx(0), 5);
  EXPECT_EQ(t.getVertIx(3), 5);
  EXPECT_EQ(t.getVertIx(4), -1);
  EXPECT_EQ(t.getVertIx(-1), -1);
  EXPECT_EQ(t.vertIx_to_01234(5), 0);  // the first slot holding it
  EXPECT_EQ(t.vertIx_to_01234(7), 2);
  EXPECT_EQ(t.vertIx_to_01234(8), -1);
  EXPECT_TRUE(t.isNeighbor(3));
  // True because the w slot holds -1. A match on -1 means that the tetra touches the hull, not
  // that a neighbour exists.
  EXPECT_TRUE(t.isNeighbor(-1));
  EXPECT_FALSE(t.isNeighbor(4));
  const DelaunayMeshTetra fresh;
  EXPECT_EQ(fresh._x_ix, -1);
  EXPECT_EQ(fresh._w_neighborIx, -1);
}

TEST(Matrix3x3, InverseOfSingularDiagonalAndGeneralMatrices) {
  // Two equal rows make the determinant 0; a singular matrix yields the default matrix, so callers
  // get no separate error signal.
  EXPECT_EQ(Matrix3x3::Inverse(Matrix3x3(1, 2, 3, 1, 2, 3, 4, 5, 6)), Matrix3x3());
  EXPECT_EQ(Matrix3x3::Inverse(Matrix3x3(2, 0, 0, 0, 4, 0, 0, 0, 8)), Matrix3x3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f));
  const Matrix3x3 m(2, -1, 0, 1, 3, 2, 0, 1, 4);
  const Matrix3x3 prod = m * Matrix3x3::Inverse(m);
  const float e[9] = {prod.M00, prod.M01, prod.M02, prod.M10, prod.M11, prod.M12, prod.M20, prod.M21, prod.M22};
  // The entries are listed row by row, so the diagonal sits at k = 0, 4 and 8.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(e[k], k % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << k;
  // The determinant would be 1e-90, far below what a float can hold, so this counts as singular
  // although no diagonal entry is zero.
  EXPECT_EQ(Matrix3x3::Inverse(Matrix3x3(1e-30f, 0, 0, 0, 1e-30f, 0, 0, 0, 1e-30f)), Matrix3x3());
}

TEST(Matrix3x3, ColumnsConstructorAndVectorProduct) {
  const Matrix3x3 m(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), glm::vec3(7, 8, 9));
  // Vectors fill the columns, while the nine-number constructor reads row by row.
  EXPECT_EQ(m, Matrix3x3(1, 4, 7, 2, 5, 8, 3, 6, 9));
  // The first row gives 1*1 + 4*0 - 7*1 = -6.
  EXPECT_EQ(m.Multiply(glm::vec3(1, 0, -1)), glm::vec3(-6, -6, -6));
}

TEST(NotNeighborsPair, UnorderedEqualityAndHash) {
  EXPECT_EQ(NotNeighborsPair(3, 5), NotNeighborsPair(5, 3));
  EXPECT_FALSE(NotNeighborsPair(3, 5) == NotNeighborsPair(3, 6));
  // The values fit the product halved and rounded down: 15 gives 7 and -15 gives -8, where plain
  // integer division would give -7. A product does not depend on order, so swapped pairs hash
  // alike, as equality requires.
  EXPECT_EQ(NotNeighborsPair(3, 5).GetHashCode(), 7);
  EXPECT_EQ(NotNeighborsPair(5, 3).GetHashCode(), 7);
  EXPECT_EQ(NotNeighborsPair(-3, 5).GetHashCode(), -8);
  EXPECT_EQ(NotNeighborsPair(65536, 65536).GetHashCode(), 0);  // 2^32 wraps to 0
  const NotNeighborsPair a(1, 2);
  EXPECT_FALSE(a.Equals(nullptr));
  const NotNeighborsPair b(2, 1);
  EXPECT_TRUE(a.Equals(&b));
  std::unordered_set<NotNeighborsPair> set{a};
  // The lookup with (2, 1) finds the stored (1, 2) only if both hash and equality ignore order.
  EXPECT_TRUE(set.count(b));
}

}  // namespace
}  // namespace hw
