/*
 * Exercises small debug components, each test in a fresh world. Tests of per-frame behaviour run
 * frames through a driver or the GameWorld fixture; the others call methods directly and read back
 * fields, drawn lines or captured log text. The GraphAttribute rules are compile-time checks, so
 * breaking one stops the build instead of failing a test.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/log.h"
#include "engine/render/debug_draw.h"
#include "engine/render/renderer.h"
#include "game/foundation/debug/CameraMotion_Debugger.h"
#include "game/foundation/debug/CycleCamera.h"
#include "game/foundation/debug/DebugToggleEntities.h"
#include "game/foundation/debug/GraphAttribute.h"
#include "game/foundation/debug/TestMoveForward.h"
#include "game/foundation/debug/Tmp_componentReferenceCheck.h"
#include "game/foundation/debug/raycastTest.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

TEST(DebugToggleEntities, TogglingAGroupSwitchesRenderersOnItsObjectsAndActiveDescendants) {
  engine::World world;
  auto* toggles = world.createObject("Toggles")->addComponent<DebugToggleEntities>();
  engine::GameObject* tree = world.createObject("Tree");
  auto* own = tree->addComponent<engine::MeshRenderer>();
  auto* leaf = world.createObject("Leaf", tree)->addComponent<engine::MeshRenderer>();
  // The last argument creates the object inactive, which is what keeps its renderer out of the
  // toggle although its parent is in the group.
  engine::GameObject* hidden = world.createObject("Hidden", tree, false);
  auto* hiddenRenderer = hidden->addComponent<engine::MeshRenderer>();
  auto* other = world.createObject("Rock")->addComponent<engine::MeshRenderer>();
  // Only the root of the tree is listed; the leaf's renderer has to be found through the
  // hierarchy.
  toggles->_elems2 = {tree};

  toggles->ToggleSection2();
  EXPECT_FALSE(toggles->elems2_isOn);
  EXPECT_FALSE(own->enabled());
  EXPECT_FALSE(leaf->enabled());
  EXPECT_TRUE(hiddenRenderer->enabled()) << "inactive descendants are left alone";
  EXPECT_TRUE(other->enabled()) << "objects outside the group are left alone";
  EXPECT_TRUE(toggles->elems0_isOn);
  toggles->ToggleSection2();
  EXPECT_TRUE(own->enabled() && leaf->enabled());
}

TEST(DebugToggleEntities, DisableHudActsOnlyWithExactlyTwoTouches) {
  engine::World world;
  engine::FixedStepDriver driver(world);
  auto* toggles = world.createObject("Toggles")->addComponent<DebugToggleEntities>();
  engine::GameObject* hud = world.createObject("HUD");
  toggles->hud = hud;
  // Two fingers come last because that round switches the HUD off and nothing here switches it on
  // again; the rounds with 1 and 3 need it still active.
  for (int fingers : {1, 3, 2}) {
    for (int i = 0; i < fingers; ++i) world.input().fingerDown(i, {10.0f * float(i), 10});
    // The touches must go through a frame before touchCount reports them.
    driver.runFrame();
    ASSERT_EQ(world.input().touchCount(), fingers);
    toggles->disableHUD();
    EXPECT_EQ(hud->activeSelf(), fingers != 2) << fingers << " touches";
    for (int i = 0; i < fingers; ++i) world.input().fingerUp(i, {10.0f * float(i), 10});
    // Lets the released touches drop out of the count, so the next round starts from zero.
    driver.runFrames(2);
  }
}

TEST(CycleCamera, PercentAdvancesWhileCyclingAndStartsOverAtOne) {
  test::GameWorld w;
  auto* first = w.world.createObject("Cam1")->addComponent<CycleCamera>();
  auto* cycle = w.world.createObject("Cam2")->addComponent<CycleCamera>();
  EXPECT_EQ(CycleCamera::instance(), cycle) << "the last one created wins";
  (void)first;
  w.run(10);
  EXPECT_EQ(cycle->percent, 0) << "not cycling";
  cycle->cycleCamera = true;
  // At 1% per second, the expected 0.01 means these 60 frames make up one second.
  w.run(60);
  EXPECT_NEAR(cycle->percent, 0.01f, 1e-4f) << "1% per second";
  // One more frame adds about 0.01 / 60 = 0.00017, which carries 0.9999 past 1.
  cycle->percent = 0.9999f;
  w.run(1);
  EXPECT_EQ(cycle->percent, 0) << "reaching 1 starts over";
  // Destroying the current instance leaves the static pointer null; it does not fall back to the
  // first camera, which still exists.
  w.world.destroy(&cycle->gameObject());
  w.run(2);
  EXPECT_EQ(CycleCamera::instance(), nullptr);
}

TEST(TestMoveForward, MovesOneUnitPerFrameAlongItsNormalisedDirection) {
  engine::World world;
  engine::FixedStepDriver driver(world, 0.1);
  auto* mover = world.createObject("Mover")->addComponent<TestMoveForward>();
  mover->_moveDir = {3, 0, 4};
  driver.runFrames(2);
  // (3, 0, 4) has length 5 and normalises to (0.6, 0, 0.8); two frames give (1.2, 0, 1.6). Scaling
  // by the 0.1 second step would give a tenth of that.
  EXPECT_NEAR(glm::distance(mover->transform().position(), glm::vec3(1.2f, 0, 1.6f)), 0, 1e-5f) << "not scaled by time";
  EXPECT_NEAR(glm::length(mover->_moveDir), 1, 1e-6f) << "stored back normalised";
  engine::DebugDraw draw;
  draw.enabled = true;
  mover->OnDrawDebugGizmos(draw);
  ASSERT_EQ(draw.lines().size(), 1u);
  EXPECT_NEAR(glm::distance(draw.lines()[0].b, mover->transform().position() + 2.0f * mover->_moveDir), 0, 1e-5f);
  EXPECT_EQ(draw.lines()[0].color, glm::vec4(1, 0, 0, 1));
}

TEST(Tmp_componentReferenceCheck, LogsTheReferencedComponentWhenCreated) {
  engine::World world;
  engine::LogCapture capture;
  engine::GameObject* target = world.createObject("Target");
  auto* ref = target->addComponent<raycastTest>();
  // Starting inactive holds the log line back until toCheck is assigned; setActive(true) then
  // brings it out.
  engine::GameObject* inactive = world.createObject("Checker", nullptr, false);
  auto* check = inactive->addComponent<Tmp_componentReferenceCheck>();
  check->toCheck = ref;
  inactive->setActive(true);
  ASSERT_EQ(capture.lines().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test and the text after
  // the parenthesis is left open.
  EXPECT_EQ(
      capture.lines()[0].text.rfind("Tmp_componentReferenceCheck on gameObject Checker says:  toCheck Target (", 0), 0u)
      << capture.lines()[0].text;
}

TEST(raycastTest, LogsThePointerDownAndClearsTheUsedMark) {
  engine::World world;
  engine::LogCapture capture;
  auto* t = world.createObject("Button")->addComponent<raycastTest>();
  bool used = true;
  t->OnPointerDown(used);
  EXPECT_FALSE(used);
  EXPECT_TRUE(capture.contains("on pointer down on Button"));
}

TEST(CameraMotion_Debugger, SavableVec3Arithmetic) {
  using V = CameraMotion_Debugger::SavableVec3;
  V a(glm::vec3(4, 6, 12));
  // Per component: (4 - 1) * 2 = 6, (6 - 1) * 2 = 10 and (12 - 1) * 2 = 22.
  V d = (a - V::one()) * 2;
  EXPECT_EQ(d.x, 6);
  EXPECT_EQ(d.y, 10);
  EXPECT_EQ(d.z, 22);
  // The square root of 4 + 9 + 36 = 49 is 7.
  EXPECT_FLOAT_EQ(V::Magnitude(V(2, 3, 6)), 7);
}

// The attribute has no behaviour; what it promises is that its count is always given when it is
// made: no default, and no silent conversion from a bare number.
static_assert(!std::is_default_constructible_v<GraphAttribute>);
static_assert(!std::is_convertible_v<int32_t, GraphAttribute>);
// Constructible but not convertible means that the constructor taking an int32_t has to stay
// explicit.
static_assert(std::is_constructible_v<GraphAttribute, int32_t>);

}  // namespace
}  // namespace hw
