#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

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
