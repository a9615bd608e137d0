#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

TEST(Transform, WorldPoseComposesThroughParents) {
  World world;
  GameObject* p = world.createObject("p");
  GameObject* c = world.createObject("c", p);
  p->transform().setPosition({10, 0, 0});
  p->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  p->transform().setLocalScale({2, 2, 2});
  c->transform().setLocalPosition({0, 0, 1});
  EXPECT_TRUE(near(c->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(c->transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(near(p->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(near(c->transform().lossyScale(), {2, 2, 2}));
  c->transform().setPosition({0, 0, 0});
  EXPECT_TRUE(near(c->transform().position(), {0, 0, 0}));
}

/// The same bits, except that any NaN matches any NaN: which NaN an operation on NaNs gives (its
/// sign and payload) is not fixed by the language, and an optimiser may swap the operands of a
/// sum or product (on x86 the first operand's NaN wins), so -O3 and -O0 builds differ there.
template <class T>
bool sameBitsAnyNaN(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(float) == 0);
  const float* x = reinterpret_cast<const float*>(&a);
  const float* y = reinterpret_cast<const float*>(&b);
  for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
    if (std::memcmp(&x[i], &y[i], sizeof(float)) != 0 && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
  return true;
}

// A root's position read right after a move (its matrix not made yet) must be the very bits the
// matrix gives: signed zeros, tiny and huge values, negative and odd scales, unnormalised and
// non-finite poses. Compared with the translation of translate * rotation * scale, as composed
// (a NaN matches any NaN: see sameBitsAnyNaN).
TEST(Transform, ARootsPositionIsTheMatrixTranslationBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 3.5f, -1234.5f, 1e-40f, -1e-40f, 3e38f, -3e38f};
  std::vector<glm::vec3> positions, scales{{1, 1, 1}, {-2, 0.5f, 0}, {-0.0f, 3, -1}, {nan, 1, inf}};
  for (float x : values)
    for (float y : values) positions.push_back({x, y, values[(std::size_t(x != 0) + std::size_t(y < 0)) % 10]});
  positions.push_back({inf, 0, 0});
  positions.push_back({0, -inf, 1});
  positions.push_back({-0.0f, 2, nan});
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<glm::quat> rotations{{1, 0, 0, 0},  {1, -0.0f, -0.0f, -0.0f}, {-0.0f, 0, 1, 0}, {0.7071f, 0, -0.7071f, 0},
                                   {2, 0, 0, 0},  {1e20f, 1e20f, 0, 0},     {nan, 0, 0, 0},  {1, inf, 0, 0}};
  for (int i = 0; i < 40; ++i) rotations.push_back(glm::normalize(glm::quat(d(rng), d(rng), d(rng), d(rng))));
  for (int i = 0; i < 200; ++i) positions.push_back({d(rng) * 100, d(rng) * 1e-3f, -d(rng) * 5e4f});
  World world;
  GameObject* o = world.createObject("o");
  GameObject* c = world.createObject("c", o);
  int checked = 0, differing = 0;
  for (const glm::vec3& p : positions)
    for (const glm::quat& r : rotations)
      for (const glm::vec3& sc : scales) {
        const glm::mat4 m = glm::translate(glm::mat4(1), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), sc);
        const glm::vec3 want(m[3]);
        o->transform().setLocalPoseUnchecked(p, r, sc);
        const glm::vec3 got = o->transform().position();
        const glm::mat4& after = o->transform().localToWorldMatrix();  // made now: the same matrix
        const glm::vec3 child = c->transform().position();              // through the parent's matrix
        ++checked;
        if (!sameBitsAnyNaN(got, want) || !sameBitsAnyNaN(after, m)) ++differing;
        const glm::mat4 local = glm::translate(glm::mat4(1), glm::vec3(0)) * glm::mat4_cast(glm::quat(1, 0, 0, 0)) *
                                glm::scale(glm::mat4(1), glm::vec3(1));
        const glm::vec3 childWant((m * local)[3]);
        if (!sameBitsAnyNaN(child, childWant)) ++differing;
      }
  EXPECT_GT(checked, 10000);
  EXPECT_EQ(differing, 0);
}

TEST(Transform, ReparentingKeepsOrDropsTheWorldPose) {
  World world;
  GameObject* p = world.createObject("p");
  p->transform().setPosition({5, 0, 0});
  GameObject* a = world.createObject("a");
  a->transform().setPosition({1, 1, 1});
  a->setParent(p, true);
  EXPECT_TRUE(near(a->transform().position(), {1, 1, 1}));
  EXPECT_TRUE(near(a->transform().localPosition(), {-4, 1, 1}));
  GameObject* b = world.createObject("b");
  b->transform().setPosition({1, 1, 1});
  b->setParent(p, false);
  EXPECT_TRUE(near(b->transform().position(), {6, 1, 1}));
  a->setParent(nullptr);
  EXPECT_TRUE(near(a->transform().position(), {1, 1, 1}));
}

// The world matrix of `t` composed from scratch out of the local poses up its parent chain.
glm::mat4 composed(const Transform& t) {
  const glm::mat4 local = glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                          glm::scale(glm::mat4(1), t.localScale());
  const Transform* p = t.parent();
  return p ? composed(*p) * local : local;
}

// Position reads (cheap ones while a matrix is stale included) must give the translation of the
// composed matrix bit for bit through any mix of moves, reads and re-parenting, with or without
// keeping the world pose: roots that become children, children that become roots, grandchildren.
TEST(Transform, PositionReadsMatchTheComposedMatrixThroughMovesAndReparenting) {
  World world;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 6; ++i) objects.push_back(world.createObject("o" + std::to_string(i)));
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-50.0f, 50.0f);
  std::uniform_int_distribution<int> pick(0, 5), op(0, 6);
  const float nz = -0.0f;
  int reads = 0, differing = 0;
  for (int step = 0; step < 4000; ++step) {
    GameObject* o = objects[static_cast<size_t>(pick(rng))];
    Transform& t = o->transform();
    switch (op(rng)) {
      case 0:
        t.setLocalPosition({d(rng), step % 3 == 0 ? nz : d(rng), d(rng)});
        break;
      case 1:
        t.setLocalRotation(glm::quat(d(rng), d(rng), d(rng), d(rng)));
        break;
      case 2:
        t.setPosition({d(rng), d(rng), nz});
        break;
      case 3:
        t.setLocalScale({1 + std::abs(d(rng)) * 0.01f, 1, 0.5f});
        break;
      case 4: {
        GameObject* p = objects[static_cast<size_t>(pick(rng))];
        bool cycle = false;  // no object becomes its own ancestor
        for (GameObject* a = p; a; a = a->parent()) cycle = cycle || a == o;
        o->setParent(cycle || step % 5 == 0 ? nullptr : p, step % 2 == 0);
        break;
      }
      case 5:
        t.setLocalPoseUnchecked({d(rng), nz, d(rng)}, glm::quat(1, nz, 0, 0), {2, 2, 2});
        break;
      default:
        (void)t.localToWorldMatrix();  // the matrix made between changes
        break;
    }
    for (GameObject* r : objects) {
      const glm::vec3 got = r->transform().position();
      const glm::vec3 want(composed(r->transform())[3]);
      ++reads;
      if (std::memcmp(&got, &want, sizeof got) != 0) ++differing;
    }
  }
  EXPECT_EQ(reads, 24000);
  EXPECT_EQ(differing, 0);
}

// A child's position read while its matrix is stale and its matrix made afterwards must both be
// the bits of parent x (translate * rotation * scale) as composed, for child poses with signed
// zeros in every place (yaw-only and half-turn rotations give exact zeros in the rotation),
// negative, zero and -0 scales, tiny and huge values, under parents whose own matrices have zeros
// and negative scales. Non-finite child poses are in the table too (a NaN matches any NaN).
TEST(Transform, AChildsPositionAndMatrixAreTheComposedProductsBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float nz = -0.0f;
  const std::vector<glm::vec3> positions{
      {0, 0, 0},          {nz, nz, nz}, {nz, 1, 0},  {1.5f, nz, -2}, {-3, -4, nz}, {1e-40f, nz, -1e-40f},
      {3e38f, -3e38f, 1}, {7, 0, nz},   {inf, 0, 0}, {0, nan, 1}};
  const float h = std::sqrt(0.5f);
  // Unit rotations of half turns, and turns by eighths of a half turn about each axis, with every
  // sign of their zeros (some columns then hold a -0 beside negative entries), then general ones.
  std::vector<glm::quat> rotations;
  const float zeros[] = {0.0f, nz};
  for (int one = 0; one < 4; ++one)
    for (float sign : {1.0f, -1.0f})
      for (int z = 0; z < 8; ++z) {
        float c[4];
        for (int k = 0, b = 0; k < 4; ++k) c[k] = k == one ? sign : zeros[(z >> b++) & 1];
        rotations.push_back(glm::quat(c[0], c[1], c[2], c[3]));
      }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      for (int turn = 0; turn < 16; ++turn)
        for (int z = 0; z < 4; ++z) {
          const float angle = static_cast<float>(turn) * 0.39269908f;  // eighths of a half turn
          float c[4];
          for (int k = 0, bit = 0; k < 4; ++k)
            c[k] = k == a ? std::cos(angle) : k == b ? std::sin(angle) : zeros[(z >> bit++) & 1];
          rotations.push_back(glm::quat(c[0], c[1], c[2], c[3]));
        }
  for (const glm::quat& q : {glm::quat(2, 0, 0, 0), glm::quat(1e20f, 0, 0, 0), glm::quat(nan, 0, 0, 0)})
    rotations.push_back(q);
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (int i = 0; i < 12; ++i) rotations.push_back(glm::normalize(glm::quat(d(rng), d(rng), d(rng), d(rng))));
  for (int i = 0; i < 6; ++i) rotations.push_back(glm::angleAxis(d(rng) * 3.0f, glm::vec3(0, 1, 0)));
  const std::vector<glm::vec3> scales{
      {1, 1, 1}, {-1, 1, 1}, {2, -0.5f, nz}, {0, 0, 0}, {nz, nz, nz}, {1e-30f, -1e-30f, 1e30f}, {1, inf, 1}};
  struct Pose {
    glm::vec3 p;
    glm::quat r;
    glm::vec3 s;
  };
  const std::vector<Pose> parents{{{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
                                  {{nz, 2, nz}, {nz, 0, 1, 0}, {-1, 1, 1}},
                                  {{10, nz, -5}, {h, 0, -h, 0}, {2, 2, nz}},
                                  {{-1, 1, 1}, glm::normalize(glm::quat(0.3f, -0.2f, 0.9f, nz)), {1, -3, 0.25f}}};
  World world;
  GameObject* parent = world.createObject("parent");
  GameObject* child = world.createObject("child", parent);
  GameObject* root = world.createObject("root");  // the same poses as roots: their own matrices
  int checked = 0, differing = 0;
  for (const Pose& pp : parents) {
    parent->transform().setLocalPoseUnchecked(pp.p, pp.r, pp.s);
    const glm::mat4 pm = composed(parent->transform());
    for (const glm::vec3& p : positions)
      for (const glm::quat& r : rotations)
        for (const glm::vec3& sc : scales) {
          child->transform().setLocalPoseUnchecked(p, r, sc);
          root->transform().setLocalPoseUnchecked(p, r, sc);
          const glm::mat4 local = glm::translate(glm::mat4(1), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), sc);
          const glm::mat4 want = pm * local;
          if (!sameBitsAnyNaN(root->transform().localToWorldMatrix(), local)) ++differing;
          const glm::vec3 got = child->transform().position();  // before the child's matrix is made
          const glm::mat4& m = child->transform().localToWorldMatrix();
          const glm::vec3 after = child->transform().position();  // off the matrix now
          ++checked;
          if (!sameBitsAnyNaN(got, glm::vec3(want[3])) || !sameBitsAnyNaN(m, want) ||
              !sameBitsAnyNaN(after, glm::vec3(want[3])))
            ++differing;
          parent->transform().setLocalPoseUnchecked(pp.p, pp.r, pp.s);  // both stale again
        }
  }
  EXPECT_GT(checked, 5000);
  EXPECT_EQ(differing, 0);
}

// Matrices made below a moving object (a grandchild's, read through its child, or a child's
// only) follow every later move of any ancestor, also after the subtree whose matrices were made
// is moved under another parent, and after a dirtying that found no current matrix below.
TEST(Transform, MatricesMadeBelowAnObjectFollowItsLaterMoves) {
  World world;
  GameObject* root = world.createObject("root");
  GameObject* child = world.createObject("child", root);
  GameObject* grandchild = world.createObject("grandchild", child);
  GameObject* other = world.createObject("other");
  GameObject* sibling = world.createObject("sibling", root);
  child->transform().setLocalPosition({1, 0, 0});
  grandchild->transform().setLocalPosition({0, 2, 0});
  sibling->transform().setLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 0, 1)));
  int differing = 0;
  auto same = [&differing](GameObject* o) {
    const glm::mat4 want = composed(o->transform());
    if (std::memcmp(&o->transform().localToWorldMatrix(), &want, sizeof want) != 0) ++differing;
  };
  for (int step = 0; step < 12; ++step) {
    GameObject* mover = step % 3 == 0 ? root : step % 3 == 1 ? child : other;
    mover->transform().setPositionAndRotation({float(step), -0.5f * float(step), 3},
                                              glm::angleAxis(0.3f * float(step), glm::vec3(0, 1, 0)));
    root->transform().setLocalPosition({float(step), 1, 0});
    (void)root->transform().localToWorldMatrix();             // the root's alone is current
    root->transform().setLocalPosition({float(step), 2, 0});  // nothing below it is
    if (step % 2 == 0) same(grandchild);                      // makes child's and root's too
    if (step % 4 == 1) same(sibling);
    if (step == 5) child->setParent(other, step % 2 == 0);  // a subtree with current matrices moves
    if (step == 9) child->setParent(root, false);
    same(root);
    same(other);
    same(child);
    same(grandchild);
    same(sibling);
  }
  EXPECT_EQ(differing, 0);
}

// Objects whose pose was never written (new roots and children) and new roots that are then
// parented without a pose write read the composed matrix's bits, on the first read and on later
// ones (which may take the cheap way the first one noted).
TEST(Transform, UnwrittenPosesReadTheComposedMatrixOnEveryRead) {
  World world;
  GameObject* parent = world.createObject("parent");
  parent->transform().setPosition({3, -0.0f, 7});
  parent->transform().setRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
  GameObject* freshRoot = world.createObject("root");
  GameObject* freshChild = world.createObject("child", parent);
  GameObject* later = world.createObject("later");
  int differing = 0;
  auto check = [&differing](GameObject* o) {
    for (int k = 0; k < 2; ++k) {
      const glm::vec3 got = o->transform().position();
      const glm::vec3 want(composed(o->transform())[3]);
      if (std::memcmp(&got, &want, sizeof got) != 0) ++differing;
    }
  };
  check(freshRoot);
  check(freshChild);
  check(later);  // read as a root first
  later->setParent(parent, false);
  check(later);  // now through the parent, its pose untouched
  parent->transform().setPosition({-5, 1, 2});
  check(later);
  check(freshChild);
  later->setParent(nullptr, false);
  check(later);
  EXPECT_EQ(differing, 0);
}

TEST(Transform, EulerAnglesRoundTripAndLookRotationFacesTheTarget) {
  glm::vec3 e(30, 45, 60);
  glm::vec3 back = quatToEuler(eulerToQuat(e));
  EXPECT_TRUE(near(back, e, 1e-3f));
  glm::quat q = lookRotation({1, 0, 1});
  EXPECT_TRUE(near(q * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))));
  EXPECT_TRUE(near(lookRotation({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1}));
  glm::quat up = lookRotation({0, 1, 0});  // parallel to up: still a valid rotation
  EXPECT_TRUE(near(up * glm::vec3(0, 0, 1), {0, 1, 0}));
}

}  // namespace
}  // namespace engine
