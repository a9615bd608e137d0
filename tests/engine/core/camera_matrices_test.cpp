// The camera's matrices and conversions, kept between calls, against the same maths made afresh on
// every call: the same bits through moves of the camera and of its parent, lens and screen changes.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <random>

#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// The pose looks along +Z while the projection expects -Z, hence the flip: a point 5 units ahead
// gets view z = -5. Parent scale plays no part, as only position and rotation enter the pose.
glm::mat4 freshView(const Camera& c) {
  glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
  glm::mat4 pose = glm::translate(glm::mat4(1), c.transform().position()) * glm::mat4_cast(c.transform().rotation());
  return flip * glm::inverse(pose);
}

// orthographicSize is half the height of the view: size 5 with aspect 2 shows an area 20 wide and
// 10 high.
glm::mat4 freshProjection(const Camera& c) {
  if (c.orthographic) {
    float h = c.orthographicSize, w = c.orthographicSize * c.aspect();
    return glm::ortho(-w, w, -h, h, c.nearClip, c.farClip);
  }
  return glm::perspective(glm::radians(c.fieldOfView), c.aspect(), c.nearClip, c.farClip);
}

// Here v.x and v.y run from 0 to 1 across the view and v.z is the distance ahead of the camera.
// The results are compared bit for bit, so reordering this arithmetic, even into an equal formula,
// could make the comparison fail.
glm::vec3 freshViewportToWorld(const Camera& c, glm::vec3 v) {
  glm::mat4 invProj = glm::inverse(freshProjection(c));
  glm::vec4 viewNear = invProj * glm::vec4(v.x * 2 - 1, v.y * 2 - 1, -1, 1);
  viewNear /= viewNear.w;
  glm::vec3 viewPoint;
  if (c.orthographic) {
    viewPoint = glm::vec3(viewNear.x, viewNear.y, -v.z);
  } else {
    // Stretches the near plane point along its ray to the wanted depth: with the near plane at 0.3
    // and v.z = 6, viewNear.z is about -0.3 and the scale about 20. An orthographic view needs no
    // stretch, since x and y do not change with depth.
    float scale = viewNear.z != 0 ? -v.z / viewNear.z : 0;
    viewPoint = glm::vec3(viewNear) * scale;
  }
  return glm::vec3(glm::inverse(freshView(c)) * glm::vec4(viewPoint, 1));
}

glm::vec3 freshWorldToViewport(const Camera& c, glm::vec3 p) {
  glm::vec4 view = freshView(c) * glm::vec4(p, 1);
  glm::vec4 clip = freshProjection(c) * view;
  float distance = -view.z;
  // In perspective, clip.w is the distance ahead, so it is zero for a point level with the camera,
  // where dividing would give no usable position.
  if (clip.w == 0) return {0, 0, distance};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, distance};
}

// Stricter than ==: 0 and -0 count as different, while identical NaN bits count as equal. It suits
// types without padding, such as the float vectors and matrices compared here.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CameraMatrices, KeptMatricesAndConversionsEqualFreshOnesThroughEveryKindOfChange) {
  World world;
  world.screenWidth = 800;
  world.screenHeight = 600;
  GameObject* rig = world.createObject("rig");
  GameObject* holder = world.createObject("cam", rig);
  Camera* cam = holder->addComponent<Camera>();
  // The fixed seed lets a failing run be repeated on the same build.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::uniform_int_distribution<int> op(0, 7);
  int checked = 0, differing = 0;
  for (int step = 0; step < 3000; ++step) {
    switch (op(rng)) {
      case 0:
        rig->transform().setPosition({d(rng) * 100, d(rng) * 10, d(rng) * 100});
        break;
      case 1:
        rig->transform().setRotation(glm::quat(d(rng), d(rng), d(rng), d(rng)));
        break;
      case 2:
        holder->transform().setLocalPosition({d(rng), 5 + d(rng), -8 + d(rng)});
        break;
      case 3:
        holder->transform().setLocalRotation(glm::quat(1, d(rng) * 0.3f, d(rng) * 0.3f, 0));
        break;
      case 4:
        cam->fieldOfView = 50 + 20 * d(rng);
        // The near plane stays between about 0.1 and 0.5, so the perspective projection remains
        // valid.
        cam->nearClip = 0.3f + 0.2f * d(rng);
        break;
      case 5:
        cam->orthographic = !cam->orthographic;
        cam->orthographicSize = 5 + d(rng);
        break;
      case 6:
        world.screenWidth = step % 2 ? 800 : 1280;
        // Halving the rectangle's height on every third step value changes the camera's shape
        // separately from the screen width.
        cam->viewportRect = {0, 0, 1, step % 3 ? 1.0f : 0.5f};
        break;
      default:
        break;  // the very same inputs again
    }
    for (int k = 0; k < 3; ++k) {  // repeated reads in one state
      const glm::vec3 p(d(rng) * 50, d(rng) * 5, d(rng) * 50);
      const glm::vec3 v(0.5f + 0.5f * d(rng), 0.5f + 0.5f * d(rng), 1 + 20 * (d(rng) + 1));
      ++checked;
      // Differences are counted rather than asserted, so one stale matrix gives a single failed
      // total instead of thousands of messages.
      if (!sameBits(cam->viewMatrix(), freshView(*cam))) ++differing;
      if (!sameBits(cam->projectionMatrix(), freshProjection(*cam))) ++differing;
      if (!sameBits(cam->worldToViewportPoint(p), freshWorldToViewport(*cam, p))) ++differing;
      if (!sameBits(cam->viewportToWorldPoint(v), freshViewportToWorld(*cam, v))) ++differing;
    }
  }
  EXPECT_EQ(checked, 9000);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace engine
