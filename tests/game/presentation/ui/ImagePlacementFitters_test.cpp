/*
 * Checks helpers that place or shape images, grids and anchors, each against numbers worked out by
 * hand. Some are called directly, as with mesh building and the manual updates, while others do
 * their work on activation or during a few driven frames. Starting values are chosen to differ
 * from the expected ones, so that a field left untouched can be told from one that was written.
 * The tables also cover degenerate input such as empty text, an empty table, a parent of no height
 * and a scale of zero.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "game/presentation/ui/GridLayoutGroupContentResizer.h"
#include "game/presentation/ui/NumChars_toShiftPivot.h"
#include "game/presentation/ui/Offset_UIAnchor_forWideScreens.h"
#include "game/presentation/ui/PreviewImageScaler.h"
#include "game/presentation/ui/SetWorldScale.h"
#include "game/presentation/ui/SquezableImage.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

struct SquashCase {
  ImageSquishSide side;
  bool expand;
  glm::vec2 pivot;
  std::array<glm::vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
};
class SquezableImageMesh : public ::testing::TestWithParam<SquashCase> {};

// The mesh is built by a direct call, so no frame has to run. The texture coordinates must stay at
// the full 0 to 1 range: only positions are squashed, and the whole picture is still shown.
TEST_P(SquezableImageMesh, ScalesTheSquashedSideTowardThePivotLine) {
  auto c = GetParam();
  testing::KitScene s;
  RectTransform* rt = s.rect("img", nullptr, {100, 50});
  rt->setPivot(c.pivot);
  auto* img = rt->gameObject().addComponent<SquezableImage>();
  img->_squashCoeff = 0.5f;
  img->_sideToSquash = c.side;
  img->_isExpandOpposititeSide = c.expand;
  engine::ui::UiMesh mesh;
  img->populateMesh(mesh);
  ASSERT_EQ(mesh.quads.size(), 1u);
  const auto& q = mesh.quads[0];  // stored from the bottom-left counter-clockwise
  std::array<glm::vec2, 4> got{q[0].position, q[3].position, q[2].position, q[1].position};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(got[static_cast<size_t>(i)], c.corners[static_cast<size_t>(i)]) << "corner " << i;
  EXPECT_EQ(q[0].uv, glm::vec2(0, 0));
  EXPECT_EQ(q[2].uv, glm::vec2(1, 1));
}
// The image is 100 x 50. Squashing the top by 0.5 about a centred pivot moves x from 50 to 25, and
// expanding divides the opposite side by 0.5, so 50 becomes 100. With the pivot at the
// bottom-left, the left side shrinks toward y = 0, so its upper corner drops from 50 to 25.
INSTANTIATE_TEST_SUITE_P(
    Table, SquezableImageMesh,
    ::testing::Values(
        SquashCase{ImageSquishSide::squish_top, false, {0.5f, 0.5f}, {{{-50, -25}, {-25, 25}, {25, 25}, {50, -25}}}},
        SquashCase{ImageSquishSide::squish_top, true, {0.5f, 0.5f}, {{{-100, -25}, {-25, 25}, {25, 25}, {100, -25}}}},
        SquashCase{ImageSquishSide::squish_left, false, {0, 0}, {{{0, 0}, {0, 25}, {100, 50}, {100, 0}}}},
        SquashCase{
            ImageSquishSide::squish_right, true, {0.5f, 0.5f}, {{{-50, -50}, {-50, 50}, {50, 12.5f}, {50, -12.5f}}}}));

// The larger side of the 200 x 100 parent sets both dimensions, so the image overflows the
// parent's height instead of leaving a gap at the sides.
TEST(PreviewImageScaler, UnderAWideParentTheImageBecomesACentredSquareOfTheWidth) {
  testing::KitScene s;
  RectTransform* parent = s.rect("parent", nullptr, {200, 100});
  auto* go = s.world.createObject("preview", &parent->gameObject());
  RectTransform* rt = go->addComponent<RectTransform>();
  go->addComponent<engine::ui::Image>();
  go->addComponent<PreviewImageScaler>();
  s.driver.runFrames(2);
  EXPECT_EQ(rt->size(), glm::vec2(200, 200));
  // The rectangle's centre is measured from its own pivot, so adding the local position gives the
  // true centre whatever pivot was chosen.
  EXPECT_EQ(rt->rect().center() + glm::vec2(rt->transform().localPosition()), glm::vec2(0, 0)) << "centred";
}

struct PivotCase {
  std::vector<float> table;
  const char* text;
  float pivotX;
};
class NumCharsToShiftPivot : public ::testing::TestWithParam<PivotCase> {};

// The entry used is the text length minus one, held inside the table: two characters pick entry 1,
// seven characters pick the last entry, and an empty text picks entry 0.
TEST_P(NumCharsToShiftPivot, PicksTheEntryByTheTextLength) {
  auto c = GetParam();
  testing::KitScene s;
  RectTransform* rt = s.rect("cost");
  rt->setPivot({0.3f, 0.4f});
  // A position away from zero makes the reset visible: changing the pivot also puts the element
  // back at its origin, while an empty table must leave both alone.
  rt->transform().setLocalPosition({5, 6, 0});
  auto* text = rt->gameObject().addComponent<engine::ui::Text>();
  text->setText(c.text);
  auto* n = rt->gameObject().addComponent<NumChars_toShiftPivot>();
  n->_text = text;
  n->_numChar_toPivotOffset = c.table;
  n->ManualUpdate();
  EXPECT_FLOAT_EQ(rt->pivot().x, c.pivotX);
  EXPECT_FLOAT_EQ(rt->pivot().y, 0.4f);
  if (!c.table.empty())
    EXPECT_EQ(rt->transform().localPosition(), glm::vec3(0));
  else
    EXPECT_EQ(rt->transform().localPosition(), glm::vec3(5, 6, 0)) << "an empty table does nothing";
}
INSTANTIATE_TEST_SUITE_P(Table, NumCharsToShiftPivot,
                         ::testing::Values(PivotCase{{0.1f, 0.2f, 0.7f}, "1234567", 0.7f},
                                           PivotCase{{0.1f, 0.2f, 0.7f}, "", 0.1f},
                                           PivotCase{{0.1f, 0.2f, 0.7f}, "12", 0.2f}, PivotCase{{}, "12", 0.3f}));

struct WideCase {
  glm::vec2 parent;
  float b;
};
class OffsetUIAnchorForWideScreens : public ::testing::TestWithParam<WideCase> {};

// Only the horizontal anchors are replaced; the vertical ones keep their 0.1 and 0.9. The offsets
// end at zero, so the column is set by the anchors alone.
TEST_P(OffsetUIAnchorForWideScreens, NarrowsToA16By9ColumnOnWideParents) {
  auto c = GetParam();
  testing::KitScene s;
  RectTransform* parent = s.rect("parent", nullptr, c.parent);
  auto* go = s.world.createObject("column", &parent->gameObject(), false);
  RectTransform* rt = go->addComponent<RectTransform>();
  rt->setAnchors({0.2f, 0.1f}, {0.3f, 0.9f});
  go->addComponent<Offset_UIAnchor_forWideScreens>();
  go->setActive(true);
  EXPECT_NEAR(rt->anchorMin().x, c.b, 1e-4);
  EXPECT_NEAR(rt->anchorMax().x, 1 - c.b, 1e-4);
  EXPECT_FLOAT_EQ(rt->anchorMin().y, 0.1f);
  EXPECT_EQ(rt->offsetMin(), glm::vec2(0));
}
// For 2340 x 1080 a 16:9 column is 1920 wide, a share of 0.8205, and half of the rest is 0.0897 on
// each side. A parent narrower than the column gets no inset, since the result is not allowed
// below 0.
INSTANTIATE_TEST_SUITE_P(Table, OffsetUIAnchorForWideScreens,
                         ::testing::Values(WideCase{{2340, 1080}, 0.0897436f}, WideCase{{1920, 1080}, 0},
                                           // a parent of no height counts as 1 high
                                           WideCase{{1080, 1920}, 0}, WideCase{{500, 0}, 0.4982222f}));

// A cell takes a fifth of the controlling side: 500 / 5 = 100 wide, with the zero aspect replaced
// by 1 and stored back. With the height in control it is 300 / 5 = 60 high and 60 x 2 = 120 wide.
// Stretching drops the aspect and uses the full width of 500.
TEST(GridLayoutGroupContentResizer, CellsFollowAShareOfTheWidthAndAZeroAspectCountsAsOne) {
  testing::KitScene s;
  RectTransform* rt = s.rect("grid", nullptr, {500, 300});
  auto* g = rt->gameObject().addComponent<GridLayoutGroupContentResizer>();
  g->_aspectRatio = 0;
  g->Resize();
  EXPECT_EQ(g->cellSize, glm::vec2(100, 100));
  EXPECT_FLOAT_EQ(g->_aspectRatio, 1);
  g->_orientation = GridLayoutGroupContentResizer::Orientation::HeightControllsWidth;
  g->_aspectRatio = 2;
  g->Resize();
  EXPECT_EQ(g->cellSize, glm::vec2(120, 60));
  g->_dontAspect_butStretchToUs = true;
  g->Resize();
  EXPECT_EQ(g->cellSize, glm::vec2(500, 60));
}

// The local scale is the wanted world scale divided by the parent's, so a parent of 2, 4, 1 gives
// 0.5, 0.25, 1. One zero component in the parent is enough to skip the whole update, so x and y
// also keep their 3.
TEST(SetWorldScale, DividesByTheParentsWorldScaleUnlessAComponentIsNearZero) {
  testing::KitScene s;
  auto* parent = s.world.createObject("parent");
  parent->transform().setLocalScale({2, 4, 1});
  auto* go = s.world.createObject("child", parent, false);
  auto* w = go->addComponent<SetWorldScale>();
  w->worldScale = {1, 1, 1};
  go->setActive(true);
  EXPECT_EQ(go->transform().localScale(), glm::vec3(0.5f, 0.25f, 1));
  parent->transform().setLocalScale({2, 2, 0});
  go->transform().setLocalScale({3, 3, 3});
  w->ManuallyUpdate();
  EXPECT_EQ(go->transform().localScale(), glm::vec3(3, 3, 3));
}

}  // namespace
}  // namespace hw
