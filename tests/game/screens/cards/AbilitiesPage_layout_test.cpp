// Where the built card pages put their cards, headings and windows on screens of a phone's
// height and several widths: every part lies on the screen and is centred across it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "card_pages_world.h"
#include "engine/ui/text.h"

namespace hw::test {
namespace {

struct Extent {
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  float midX() const { return (left + right) / 2; }
  void add(const engine::GameObject& go) {
    const auto* rt = go.getComponent<engine::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << go.name();
    const auto c = rt->worldCorners();  // bottom-left, top-left, top-right, bottom-right
    left = std::min(left, c[0].x);
    right = std::max(right, c[2].x);
    bottom = std::min(bottom, c[0].y);
    top = std::max(top, c[1].y);
  }
};

Extent of(const engine::GameObject& go) {
  Extent e;
  e.add(go);
  return e;
}

class CardPageLayoutTest : public CardPagesWorld, public ::testing::WithParamInterface<float> {
 protected:
  void SetUp() override {
    CardPagesWorld::SetUp();
    buildPage({GetParam(), 720});
    screen_ = of(canvasRt_->gameObject());
  }

  /// The part lies on the screen, its middle on the screen's middle.
  void expectCentredOnScreen(const Extent& e, const std::string& what) const {
    EXPECT_NEAR(e.midX(), screen_.midX(), 0.5f) << what;
    EXPECT_GE(e.left, screen_.left - 0.01f) << what << " starts off the screen";
    EXPECT_LE(e.right, screen_.right + 0.01f) << what << " ends off the screen";
    EXPECT_GE(e.bottom, screen_.bottom - 0.01f) << what;
    EXPECT_LE(e.top, screen_.top + 0.01f) << what;
  }

  /// A heading of the sub-page: centred text on a line centred across the screen.
  void expectCentredHeading(const engine::GameObject& area, const char* name) const {
    const engine::GameObject* h = area.findChild(name);
    ASSERT_NE(h, nullptr) << name;
    const auto* text = h->getComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr) << name;
    EXPECT_EQ(text->alignment, engine::ui::TextAnchor::MiddleCenter) << name;
    expectCentredOnScreen(of(*h), name);
  }

  Extent screen_;
};

TEST_P(CardPageLayoutTest, TheAbilityCardsHeadingsAndWindowAreCentredOnTheScreen) {
  engine::GameObject& row = parts_.abilPage->_currAbils_Slots_parent->gameObject();
  Extent equipped;
  for (int i = 0; i < 8; ++i) equipped.add(*row.child(i));
  expectCentredOnScreen(equipped, "the equipped row");
  ASSERT_FALSE(parts_.abilPage->_altSlot_rows.empty());
  Extent others;
  for (int i = 0; i < 4; ++i) others.add(*parts_.abilPage->_altSlot_rows[0]->gameObject().child(i));
  expectCentredOnScreen(others, "the first row of other abilities");
  ASSERT_NE(row.parent(), nullptr);
  expectCentredHeading(*row.parent(), "Equipped Title");
  expectCentredHeading(*row.parent(), "Others Title");
  const Extent window = of(parts_.abilWindow->gameObject());
  expectCentredOnScreen(window, "the ability card window");
  EXPECT_LE(window.top, of(*row.parent()->findChild("Equipped Title")).bottom) << "the window hides the top heading";
}

TEST_P(CardPageLayoutTest, ThePerkSlotsRowsAndWindowAreCentredOnTheScreen) {
  ASSERT_EQ(parts_.perkPage->_currTokens_Slots.size(), 2u);
  Extent equipped;
  for (const auto& s : parts_.perkPage->_currTokens_Slots) equipped.add(s->gameObject());
  expectCentredOnScreen(equipped, "the equipped perk slots");
  ASSERT_FALSE(parts_.perkPage->_altSlot_rows.empty());
  Extent others;
  for (int i = 0; i < 4; ++i) others.add(*parts_.perkPage->_altSlot_rows[0]->gameObject().child(i));
  expectCentredOnScreen(others, "the first row of other perks");
  engine::GameObject* area = parts_.perkPage->_currTokens_Slots[0]->gameObject().parent();
  ASSERT_NE(area, nullptr);
  expectCentredHeading(*area, "Equipped Title");
  expectCentredHeading(*area, "Others Title");
  const Extent window = of(parts_.perkWindow->gameObject());
  expectCentredOnScreen(window, "the perk card window");
  EXPECT_LE(window.top, of(*area->findChild("Equipped Title")).bottom) << "the window hides the top heading";
}

INSTANTIATE_TEST_SUITE_P(Widths, CardPageLayoutTest, ::testing::Values(960.0f, 1280.0f, 1600.0f),
                         [](const ::testing::TestParamInfo<float>& p) {
                           return std::to_string(static_cast<int>(p.param)) + "x720";
                         });

}  // namespace
}  // namespace hw::test
