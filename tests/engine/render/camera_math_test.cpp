// Camera conversions against hand-computed cases, headless.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraFixture : ::testing::Test {
  World world;
  Camera* cam = nullptr;
  void SetUp() override {
    world.screenWidth = 200;
    world.screenHeight = 100;
    cam = world.createObject("cam")->addComponent<Camera>();
    cam->fieldOfView = 90;  // tan(45) = 1: at distance d the view is 2d high and 4d wide
  }
};

// The screen point is in pixels from the bottom-left corner, and its z is the distance along the
// view in world units.
struct ScreenCase {
  glm::vec3 world;
  glm::vec3 screen;
};

TEST_F(CameraFixture, PerspectiveWorldToScreenMatchesHandComputedPixels) {
  const ScreenCase cases[] = {
      {{0, 0, 10}, {100, 50, 10}},    // on the axis: the centre
      {{10, 0, 10}, {150, 50, 10}},   // half the half-width (20) to the right
      {{0, 10, 10}, {100, 100, 10}},  // top edge
      {{-20, -10, 10}, {0, 0, 10}},   // bottom-left corner
      {{5, 2.5f, 5}, {150, 75, 5}},
  };
  // Each case runs both ways; the way back works because the screen point's z supplies the depth.
  // In the last case the half-width at distance 5 is 10 and the half-height 5, so x = 100 + 5/10 *
  // 100 = 150 and y = 50 + 2.5/5 * 50 = 75.
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.world.x);
    expectNear(cam->worldToScreenPoint(c.world), c.screen);
    expectNear(cam->screenToWorldPoint(c.screen), c.world);
  }
}

TEST_F(CameraFixture, RaysThroughScreenAndViewportPointsStartOnTheNearPlane) {
  Ray centre = cam->screenPointToRay({100, 50});
  expectNear(centre.origin, {0, 0, cam->nearClip});
  expectNear(centre.direction, {0, 0, 1});
  Ray corner = cam->viewportPointToRay({1, 1});  // top-right: through (2, 1, 1) x distance
  expectNear(corner.direction, glm::normalize(glm::vec3(2, 1, 1)));
  // The eye is at the world origin, so the length of the ray's origin is the stretch already
  // covered up to the near plane. Taking it off lands the point at depth 10.
  expectNear(corner.point(glm::length(glm::vec3(2, 1, 1)) * 10 - glm::length(corner.origin)), {20, 10, 10}, 1e-2f);
}

TEST_F(CameraFixture, ViewportRectangleNarrowsTheAspectAndOffsetsPixels) {
  cam->viewportRect = {0.5f, 0, 0.5f, 1};  // right half: 100 x 100
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  expectNear(cam->worldToScreenPoint({0, 0, 10}), {150, 50, 10});
  // Viewport points are relative to the camera's own rectangle: with aspect 1 the half-width at
  // distance 10 is 10, so x = 10 is the right edge, 1.
  expectNear(cam->worldToViewportPoint({10, 0, 10}), {1, 0.5f, 10});
}

TEST_F(CameraFixture, MovedAndTurnedCameraSeesThroughItsOwnAxes) {
  cam->transform().setPosition({5, 0, 0});
  cam->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // looks along +x
  expectNear(cam->transform().forward(), {1, 0, 0});
  // The depth is measured along the camera's forward axis, 15 - 5 = 10, although the point's world
  // z is 0.
  expectNear(cam->worldToScreenPoint({15, 0, 0}), {100, 50, 10});
  Ray r = cam->screenPointToRay({100, 50});
  expectNear(r.direction, {1, 0, 0});
}

// The size is half the view's height, and the aspect of 2 makes the half-width 10. The ray's
// direction stays the camera's forward while the pixel shifts its origin, so pixel x = 0 starts at
// world x = -10.
TEST_F(CameraFixture, OrthographicLooksDownWithFixedSize) {
  cam->orthographic = true;
  cam->orthographicSize = 5;  // 10 high, 20 wide
  cam->transform().setPosition({0, 10, 0});
  cam->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));  // looks down
  expectNear(cam->transform().forward(), {0, -1, 0});
  glm::vec3 s = cam->worldToScreenPoint({0, 0, 0});
  expectNear(s, {100, 50, 10});
  glm::vec3 right = cam->worldToScreenPoint({10, 0, 0});
  EXPECT_NEAR(right.x, 200, 1e-2f);
  Ray ray = cam->screenPointToRay({0, 50});
  expectNear(ray.direction, {0, -1, 0});
  EXPECT_NEAR(ray.origin.x, -10, 1e-3f);
}

}  // namespace
}  // namespace engine
