/*
 * Checks a panel that is pulled out along one axis by a finger and slides back by itself, in a
 * plain form and in one that halts before collapsing. A fake touch tracker supplies the fingers
 * held down, while presses and drags are handed to the panel directly. Both sides must agree: a
 * finger is put in the tracker and a frame is run before the panel hears of it, and a lift reaches
 * the panel through the tracker alone. With a carrier 100 high, a full pull is 200 pixels, so the
 * pulled fraction is the travel divided by 200.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/game_object.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/PulloutPanel.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

/// A tracker fed from a map of fingers held now (id -> pixel position).
class HeldFingers : public TouchHelper {
 public:
  std::map<int, glm::vec2> fingers;

 protected:
  // The list is rebuilt from the map on each read and every finger is given as moved. A lift has
  // no phase of its own: the finger is simply no longer there. Time comes from the world's clock,
  // so it advances with the driven frames.
  void readPlatform(PlatformTouches& out) override {
    out = PlatformTouches{};
    for (auto& [id, p] : fingers) out.touches.push_back({id, p, {0, 0}, engine::TouchPhase::Moved});
    out.screenWidth = 1000;
    out.dpi = 100;
    out.unscaledTime = static_cast<float>(world().clock().unscaledTime);
  }
};

template <class Panel>
struct PanelRig {
  testing::KitScene s;
  HeldFingers* touch = nullptr;
  RectTransform* carrier = nullptr;
  Panel* panel = nullptr;
  PanelRig() {
    touch = s.world.createObject("touch")->addComponent<HeldFingers>();
    carrier = s.rect("carrier", nullptr, {50, 100});  // 100 high: a full pull is 200 px
    panel = carrier->gameObject().template addComponent<Panel>();
    panel->_carrierTransf = carrier;
    s.driver.runFrame();
  }
  void press(int id, glm::vec2 at) {
    touch->fingers[id] = at;
    s.driver.runFrame();  // the tracker sees the finger
    engine::ui::PointerEventData e;
    e.pointerId = id;
    e.position = at;
    panel->onPointerDown(e);
  }
  void move(int id, glm::vec2 to) {
    touch->fingers[id] = to;
    s.driver.runFrame();
    engine::ui::PointerEventData e;
    e.pointerId = id;
    e.position = to;
    panel->onDrag(e);
  }
  void lift(int id) {
    touch->fingers.erase(id);
    s.driver.runFrames(2);  // the end is told at the next refresh
  }
  // The distance from home in pixels: 0 is fully in and 200 fully out.
  float out() const { return carrier->anchoredPosition().x; }
};

struct PullCase {
  float travelX;
  float fraction;
  float displacement;
};
class PulloutTravel : public ::testing::TestWithParam<PullCase> {};

TEST_P(PulloutTravel, FollowsTheFingersTravelAlongThePositiveAxis) {
  auto c = GetParam();
  PanelRig<PulloutPanel_withHalt_andAction> r;  // the halting variant keeps a full pull out
  // Far longer than the frames run here, so the collapse cannot begin before the values are read.
  r.panel->_haltNumSec_beforeCollapse = 5;
  r.press(0, {500, 250});
  r.move(0, {500 + c.travelX, 260});
  EXPECT_FLOAT_EQ(r.panel->_pullout_pcnt01, c.fraction);
  EXPECT_FLOAT_EQ(r.out(), c.displacement);
}
// 100 of 200 pixels gives 0.5. Travel backwards is held at 0 and travel beyond the full pull at 1,
// so 400 pixels still move the carrier by 200.
INSTANTIATE_TEST_SUITE_P(Table, PulloutTravel,
                         ::testing::Values(PullCase{200, 1, 200}, PullCase{100, 0.5f, 100}, PullCase{-80, 0, 0},
                                           PullCase{400, 1, 200}));

TEST(PulloutPanel, AFullPullSlidesBackAtOnceAndIgnoresDragsUntilBackHome) {
  PanelRig<PulloutPanel> r;
  r.press(0, {500, 250});
  r.move(0, {700, 250});
  EXPECT_FALSE(r.panel->_respondToDrag);
  // If this drag counted, 150 of 200 pixels would set the fraction to 0.75. Staying above 0.9
  // shows that only the slide back has moved the panel.
  r.move(0, {650, 250});  // ignored
  EXPECT_LT(r.panel->_pullout_pcnt01, 1);
  EXPECT_GT(r.panel->_pullout_pcnt01, 0.9f);
  r.s.driver.runFor(0.55);  // the default speed takes a full pull back in 0.5 s
  EXPECT_FLOAT_EQ(r.out(), 0);
  EXPECT_TRUE(r.panel->_respondToDrag);
}

// The newest press owns the panel, but the lift of any earlier finger clears that ownership too.
// The second finger then has to press again before its drags count.
TEST(PulloutPanel, ASecondFingerTakesOverAndTheFirstFingersLiftForgetsIt) {
  PanelRig<PulloutPanel> r;
  r.press(0, {500, 250});
  r.press(1, {300, 250});
  EXPECT_EQ(r.panel->myTouchId, 1);
  r.lift(0);
  EXPECT_EQ(r.panel->myTouchId, PulloutPanel::emptyTouch);
  r.move(1, {400, 250});
  EXPECT_FLOAT_EQ(r.out(), 0) << "the second finger's drags no longer move the panel";
}

TEST(PulloutPanel, APressDuringTheSlideBackStopsItPartWayAndTheReleaseLeavesItThere) {
  PanelRig<PulloutPanel> r;
  r.press(0, {500, 250});
  r.move(0, {700, 250});  // full: it slides back while the finger still holds it
  r.s.driver.runFor(0.2);
  // Pressing during the slide stops it without restoring drags. The position must hold through the
  // wait, through the ignored drag and after the release, since nothing restarts the slide.
  r.press(1, {500, 250});
  float part = r.out();
  ASSERT_GT(part, 0);
  ASSERT_LT(part, 200);
  r.s.driver.runFor(0.2);
  EXPECT_FLOAT_EQ(r.out(), part);
  r.move(1, {560, 250});
  EXPECT_FLOAT_EQ(r.out(), part) << "drags are ignored until the finger lifts";
  r.lift(1);
  r.s.driver.runFor(0.3);
  EXPECT_FLOAT_EQ(r.out(), part);
}

// Counts how often the hook before the collapse runs; reaching the full pull must trigger it once,
// at the start of the halt.
class CountingHaltPanel : public PulloutPanel_withHalt_andAction {
 public:
  int actions = 0;

 protected:
  void OnBeforeCollapse() override { ++actions; }
};

TEST(PulloutPanelWithHaltAndAction, StaysOutForTheHaltThenSlidesBackAndIgnoresPressesMeanwhile) {
  PanelRig<CountingHaltPanel> r;
  r.panel->_haltNumSec_beforeCollapse = 1.5f;
  r.press(0, {500, 250});
  r.move(0, {700, 250});
  EXPECT_EQ(r.panel->actions, 1);
  r.lift(0);
  r.press(1, {500, 250});
  EXPECT_NE(r.panel->myTouchId, 1) << "presses during the halt are ignored";
  // After 1.3 s the halt of 1.5 s is still on, with room left for the frames spent on lifting and
  // pressing. Another 0.8 s makes 2.1 s, enough for the halt and the 0.5 s slide.
  r.s.driver.runFor(1.3);
  EXPECT_FLOAT_EQ(r.out(), 200);
  r.s.driver.runFor(0.8);
  EXPECT_FLOAT_EQ(r.out(), 0);
}

// A pull of 100 pixels is half of the full one, so no halt applies and the way back takes about
// 0.25 s, within the 0.3 s given. With the lock held, a press is turned away before it is even
// noted as down.
TEST(PulloutPanelWithHaltAndAction, AnEarlyReleaseSlidesBackAndAHeldLockIgnoresPresses) {
  PanelRig<PulloutPanel_withHalt_andAction> r;
  r.press(0, {500, 250});
  r.move(0, {600, 250});
  r.lift(0);
  r.s.driver.runFor(0.3);
  EXPECT_FLOAT_EQ(r.out(), 0);
  r.panel->_onTouchDwn_Lock.Lock(&r.s.world);
  r.press(1, {500, 250});
  EXPECT_FALSE(r.panel->_pointerDown);
}

}  // namespace
}  // namespace hw
