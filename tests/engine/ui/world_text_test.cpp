// Text standing in the scene: it follows its point's projection, keeps its world size, hides
// behind the camera and copies its text and colour to the overlay.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/register_types.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/text.h"
#include "engine/ui/world_text.h"

namespace engine::ui {
namespace {

// World text in front of a camera tagged as the main one. The UI types are registered before any
// component is created. The label starts 10 units ahead on the z axis, and the world owns both
// objects, so the pointers stay plain.
struct WorldTextTest : ::testing::Test {
  WorldTextTest() {
    registerUiTypes();
    GameObject* camGo = world.createObject("Camera");
    camGo->tag = "MainCamera";
    cam = camGo->addComponent<Camera>();
    GameObject* go = world.createObject("Number");
    go->transform().setPosition({0, 0, 10});
    label = go->addComponent<WorldText>();
    label->height = 2;
  }
  World world;
  FixedStepDriver driver{world};
  Camera* cam = nullptr;
  WorldText* label = nullptr;
};

TEST_F(WorldTextTest, FollowsItsPointAndKeepsItsWorldSize) {
  label->setText("1:06");
  label->setColor(Color(1, 0.65f, 0, 1));
  driver.runFrame();
  ASSERT_TRUE(label->drawnLastFrame());
  // Taken from the camera instead of fixed pixel values, so the check holds for whatever screen
  // size and field of view the defaults give.
  const glm::vec3 expected = cam->worldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(label->lastScreenPoint().x, expected.x, 0.01);
  EXPECT_NEAR(label->lastScreenPoint().y, expected.y, 0.01);
  Text* t = label->overlayText();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text(), "1:06");
  EXPECT_EQ(t->color, Color(1, 0.65f, 0, 1));
  // Kept as a reference because only the ratio matters: going from distance 10 to 20 must halve
  // the scale, within one percent.
  const float nearScale = t->transform().localScale().x;
  label->transform().setPosition({0, 0, 20});  // twice as far: half the size on screen
  driver.runFrame();
  EXPECT_NEAR(t->transform().localScale().x, nearScale * 0.5f, nearScale * 0.01f);
}

TEST_F(WorldTextTest, HidesBehindTheCameraAndWhileDisabled) {
  label->setText("10");
  driver.runFrame();
  EXPECT_TRUE(label->overlayText()->gameObject().activeInHierarchy());
  // A negative z puts the point behind the camera. The overlay object stays in existence but
  // inactive, and moving the label back in front has to show it again.
  label->transform().setPosition({0, 0, -5});
  driver.runFrame();
  EXPECT_FALSE(label->drawnLastFrame());
  EXPECT_FALSE(label->overlayText()->gameObject().activeInHierarchy());
  label->transform().setPosition({0, 0, 10});
  driver.runFrame();
  EXPECT_TRUE(label->overlayText()->gameObject().activeInHierarchy());
  // No frame follows, so disabling must hide the overlay by itself; a label that is switched off
  // can't rely on its next update.
  label->setEnabled(false);
  EXPECT_FALSE(label->overlayText()->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace engine::ui
