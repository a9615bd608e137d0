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

// The lists the page's components keep of what the build makes (the recipe's gems and counts, the
// perk page's slots and close buttons) take the room made ahead (the builder makes it as the scene
// wakes; the build comes in its first update), filled in the order built, and the room is left empty.
class CardPageRoomTest : public CardPagesWorld {};

TEST_F(CardPageRoomTest, TheBuildsListsTakeTheRoomMadeAheadOfIt) {
  AbilitiesPage_Builder::ListRoom room;
  room.make();
  const void* gems = room.recipeGems.data();
  const void* counts = room.recipeCounts.data();
  const void* slots = room.perkSlots.data();
  const void* closers = room.perkCloseButtons.data();
  engine::GameObject* canvas = w_->world.createObject("Canvas");
  canvas->addComponent<engine::ui::RectTransform>()->setSizeDelta({1280, 720});
  canvas->addComponent<engine::ui::Canvas>();
  const AbilitiesPageParts parts = AbilitiesPage_Builder::build(w_->world, canvas, &room);
  ASSERT_NE(parts.abilWindow, nullptr);
  ASSERT_NE(parts.perkPage, nullptr);
  EXPECT_EQ(static_cast<const void*>(parts.abilWindow->_recipieColorGems_image.data()), gems);
  EXPECT_EQ(static_cast<const void*>(parts.abilWindow->_recipieNumColors_text.data()), counts);
  EXPECT_EQ(static_cast<const void*>(parts.perkPage->_currTokens_Slots.data()), slots);
  EXPECT_EQ(static_cast<const void*>(parts.perkPage->_currTokSlot_closeButton.data()), closers);
  ASSERT_EQ(parts.abilWindow->_recipieColorGems_image.size(), 4u);
  ASSERT_EQ(parts.abilWindow->_recipieNumColors_text.size(), 4u);
  ASSERT_EQ(parts.perkPage->_currTokens_Slots.size(), 2u);
  ASSERT_EQ(parts.perkPage->_currTokSlot_closeButton.size(), 2u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(parts.abilWindow->_recipieColorGems_image[i].get(), nullptr) << i;
    EXPECT_NE(parts.abilWindow->_recipieNumColors_text[i].get(), nullptr) << i;
  }
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(parts.perkPage->_currTokens_Slots[i].get(), nullptr) << i;
    EXPECT_NE(parts.perkPage->_currTokSlot_closeButton[i].get(), nullptr) << i;
  }
  // In the order built: the first slot is left of the second.
  EXPECT_LT(parts.perkPage->_currTokens_Slots[0]->gameObject().getComponent<engine::ui::RectTransform>()->anchoredPosition().x,
            parts.perkPage->_currTokens_Slots[1]->gameObject().getComponent<engine::ui::RectTransform>()->anchoredPosition().x);
  EXPECT_TRUE(room.recipeGems.empty() && room.recipeCounts.empty() && room.perkSlots.empty() &&
              room.perkCloseButtons.empty());
}

INSTANTIATE_TEST_SUITE_P(Widths, CardPageLayoutTest, ::testing::Values(960.0f, 1280.0f, 1600.0f),
                         [](const ::testing::TestParamInfo<float>& p) {
                           return std::to_string(static_cast<int>(p.param)) + "x720";
                         });

}  // namespace
}  // namespace hw::test
