/*
 * Steps a simulated world frame by frame to check four presentation pieces: a cull that switches
 * listed objects off, a scroll rect that scrolls itself, a card that spins out and back, and a
 * wait measured in real time. Each test builds its own scene, changes a rectangle or calls a
 * method, then runs frames before it looks at the result. The order matters, since moving a
 * rectangle has no visible effect on the components until the next frame runs.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/controls.h"
#include "game/presentation/ui/OffScreenUI_Cull.h"
#include "game/presentation/ui/ScrollRectAutoScroller.h"
#include "game/presentation/ui/UIElementSpinToggle.h"
#include "game/presentation/ui/WaitRealtime_orImpatientTouch.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

TEST(OffScreenUICull, SwitchesListedObjectsOffOnceOffScreenAndKeepsThemOff) {
  testing::KitScene s(1000, 500);
  RectTransform* rt = s.rect("elem", nullptr, {100, 100});
  auto* listed = s.world.createObject("decor");
  auto* cull = rt->gameObject().addComponent<OffScreenUI_Cull>();
  cull->_ownRectTransform = rt;
  cull->_optionalGO_to_On_Off = {engine::Handle<engine::GameObject>(listed)};
  s.driver.runFrames(2);
  EXPECT_TRUE(listed->activeSelf());
  rt->setAnchoredPosition({2000, 0});  // far right of the screen
  s.driver.runFrame();
  EXPECT_FALSE(listed->activeSelf());
  // The cull acts on each off-screen frame and not just on the change to off-screen, so an outside
  // setActive(true) lasts until the next frame.
  listed->setActive(true);  // someone else switches it back on
  s.driver.runFrame();
  EXPECT_FALSE(listed->activeSelf());
  rt->setAnchoredPosition({0, 0});
  s.driver.runFrame();
  EXPECT_TRUE(listed->activeSelf());
}

// Builds the scroll view on an inactive object and activates it last, so the scroller's rectangle
// and speed are set before it becomes active.
struct ScrollRig {
  testing::KitScene s{1000, 500};
  RectTransform* view = nullptr;
  engine::ui::ScrollRect* sr = nullptr;
  ScrollRectAutoScroller* auto_ = nullptr;
  ScrollRig() {
    auto* go = s.world.createObject("scroll", s.canvasGo, false);
    view = go->addComponent<RectTransform>();
    view->setSizeDelta({200, 200});
    auto* content = s.rect("content", go, {200, 1000});
    // Pivot and anchors at the top left make the content hang from the view's top. With 1000 units
    // of content in a 200 unit view there are 800 units to scroll.
    content->setPivot({0, 1});
    content->setAnchors({0, 1}, {0, 1});
    sr = go->addComponent<engine::ui::ScrollRect>();
    sr->content = content;
    sr->horizontal = false;
    sr->inertia = false;
    auto_ = go->addComponent<ScrollRectAutoScroller>();
    auto_->_ownRectTransform = view;
    auto_->auto_scroll_speed = 2;
    go->setActive(true);
  }
};

TEST(ScrollRectAutoScroller, StopsNearTheEndAndRestartsFromTheTopAfterLeavingTheScreen) {
  ScrollRig r;
  r.s.driver.runFrames(3);
  EXPECT_TRUE(r.auto_->isShownOnScreen);
  EXPECT_LT(r.sr->verticalNormalizedPosition(), 1.0f);
  r.s.driver.runFor(1.0);
  EXPECT_NEAR(r.sr->verticalNormalizedPosition(), 0.002f, 1e-4f) << "it stays at its end";
  // The screen is 500 high, so 5000 up is well outside it. One frame must both clear
  // isShownOnScreen and put the scroll back to the top.
  r.view->setAnchoredPosition({0, 5000});
  r.s.driver.runFrame();
  EXPECT_FALSE(r.auto_->isShownOnScreen);
  EXPECT_NEAR(r.sr->verticalNormalizedPosition(), 1.0f, 1e-4f);
  r.view->setAnchoredPosition({0, 0});
  r.s.driver.runFrame();
  EXPECT_TRUE(r.auto_->isShownOnScreen);
  EXPECT_GT(r.sr->verticalNormalizedPosition(), 0.9f) << "restarted from the top";
}

TEST(UIElementSpinToggle, ToggleTurnsOutAndASecondToggleMidwayReturnsFromWhereItIs) {
  testing::KitScene s;
  RectTransform* rt = s.rect("card", nullptr, {100, 50});
  auto* spin = rt->gameObject().addComponent<UIElementSpinToggle>();
  s.driver.runFrame();
  glm::vec3 rest = rt->transform().localPosition();
  spin->Toggle();
  s.driver.runFor(0.3);
  EXPECT_TRUE(spin->_isReturning);
  EXPECT_NEAR(rt->transform().localPosition().z - rest.z, 30, 1e-3) << "z shift: 0.3 x width";
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(rt->transform().localRotation()).y), 20, 1e-2);
  spin->Toggle();
  s.driver.runFrames(3);
  float midZ = rt->transform().localPosition().z - rest.z;
  EXPECT_GT(midZ, 0);
  EXPECT_LT(midZ, 30);
  // An offset added to a part-way position could drift, so the last checks compare with the
  // original rest pose.
  spin->Toggle();  // out again, from part-way: the shift adds to where it is
  EXPECT_TRUE(spin->_isReturning);
  spin->Toggle();  // and straight back
  s.driver.runFor(0.3);
  EXPECT_NEAR(rt->transform().localPosition().z, rest.z, 1e-3);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(rt->transform().localRotation()).y), 0, 1e-2);
}

TEST(WaitRealtimeOrImpatientTouch, ATwoSecondWaitWhilePausedEndsAfterTwoRealSeconds) {
  testing::KitScene s;
  Core::PauseGame(true);
  WaitRealtime_orImpatientTouch w(s.world.clock(), 2);
  // 1.9 s is still short of the 2 s wait, and the further 0.15 s brings it to 2.05 s.
  s.driver.runFor(1.9);
  EXPECT_TRUE(w.keepWaiting());
  s.driver.runFor(0.15);
  EXPECT_FALSE(w.keepWaiting());
}

}  // namespace
}  // namespace hw
