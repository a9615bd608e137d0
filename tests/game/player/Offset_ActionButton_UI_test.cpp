/*
 * Checks that the two offset settings push the left and right action button columns inward by
 * moving their outer anchors. Each test builds its own rects and components, hands the rects over
 * as header and footer, then runs frames so the components apply the setting. The settings are
 * class-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "game/foundation/settings/Settings.h"
#include "game/player/Offset_LeftActionButton_UI.h"
#include "game/player/Offset_RightActionButton_UI.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

class OffsetTest : public ::testing::Test {
 protected:
  OffsetTest() { Settings::ResetClassWide_forTests(); }
  ~OffsetTest() override { Settings::ResetClassWide_forTests(); }

  engine::ui::RectTransform* rect(const char* name, glm::vec2 min, glm::vec2 max) {
    auto* rt = w.world.createObject(name)->addComponent<engine::ui::RectTransform>();
    rt->setAnchors(min, max);
    // Offsets that are not zero, so the test can see the component clear them.
    rt->setOffsetMin({5, 6});
    rt->setOffsetMax({-7, -8});
    return rt;
  }
  GameWorld w;
};

TEST_F(OffsetTest, TheSettingMovesBothColumnsInwardUpToThirteenPercent) {
  struct Row {
    float setting, leftX, rightX;
  };
  // The shift is setting times 0.13: at 0.5 it is 0.065, so the left edge goes from 0 to 0.065 and
  // the right edge from 1 to 0.935.
  for (const Row& r : {Row{0, 0, 1}, Row{0.5f, 0.065f, 0.935f}, Row{1, 0.13f, 0.87f}}) {
    Settings::offsetLeft_abilButton_UI(r.setting);
    Settings::offsetRight_abilButton_UI(r.setting);
    auto* lh = rect("left header", {0, 0.5f}, {0.2f, 1});
    auto* lf = rect("left footer", {0, 0}, {0.2f, 0.5f});
    auto* rh = rect("right header", {0.8f, 0.5f}, {1, 1});
    auto* rf = rect("right footer", {0.8f, 0}, {1, 0.5f});
    auto* left = w.world.createObject("left")->addComponent<Offset_LeftActionButton_UI>();
    auto* right = w.world.createObject("right")->addComponent<Offset_RightActionButton_UI>();
    left->header = lh;
    left->footer = lf;
    right->header = rh;
    right->footer = rf;
    w.run(2);
    for (auto* rt : {lh, lf}) {
      EXPECT_NEAR(rt->anchorMin().x, r.leftX, 1e-6f);
      EXPECT_FLOAT_EQ(rt->anchorMax().x, 0.2f) << "the other anchor stays";
      EXPECT_EQ(rt->offsetMin(), glm::vec2(0));
      EXPECT_EQ(rt->offsetMax(), glm::vec2(0));
    }
    for (auto* rt : {rh, rf}) {
      EXPECT_NEAR(rt->anchorMax().x, r.rightX, 1e-6f);
      EXPECT_FLOAT_EQ(rt->anchorMin().x, 0.8f);
    }
    // Both components go before the next row, so the old pair is not there to react to the next
    // setting.
    w.world.destroy(&left->gameObject());
    w.world.destroy(&right->gameObject());
    w.run();
  }
}

TEST_F(OffsetTest, TheSettingsStoreReappliesTheRightColumnThroughItsHook) {
  auto* rh = rect("right header", {0.8f, 0.5f}, {1, 1});
  auto* right = w.world.createObject("right")->addComponent<Offset_RightActionButton_UI>();
  right->header = rh;
  w.run(2);
  ASSERT_NE(Settings::reapply_RightActionButtonOffset, nullptr);
  Settings::offsetRight_abilButton_UI(1);
  // No frame runs between the new setting and the check, so the move must come from the hook
  // itself.
  Settings::reapply_RightActionButtonOffset();
  EXPECT_NEAR(rh->anchorMax().x, 0.87f, 1e-6f);
}

}  // namespace
}  // namespace hw::test
