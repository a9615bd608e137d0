#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::topLeftIn;
using testing::UiScene;

struct Expect {
  int screenW;
  float aWidth, bWidth;
  glm::vec2 cell4;  // top-left of the fifth grid cell in B
};

class NestedLayout : public ::testing::TestWithParam<Expect> {};

// A vertical panel (header + body), the body a horizontal row (A, B), B a grid of five cells.
TEST_P(NestedLayout, GivesTheExpectedRectanglesForTheScreenSize) {
  Expect e = GetParam();
  UiScene s(800, 600);
  RectTransform* root = s.rect("root", nullptr, true);
  auto* v = root->gameObject().addComponent<VerticalLayoutGroup>();
  v->padding = {10, 10, 10, 10};
  v->spacing = 10;
  v->childForceExpandHeight = false;
  RectTransform* header = s.rect("header", &root->gameObject());
  header->gameObject().addComponent<LayoutElement>()->setPreferredHeight(100);
  RectTransform* body = s.rect("body", &root->gameObject());
  body->gameObject().addComponent<LayoutElement>()->setFlexibleHeight(1);
  auto* h = body->gameObject().addComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  RectTransform* a = s.rect("A", &body->gameObject());
  RectTransform* b = s.rect("B", &body->gameObject());
  b->gameObject().addComponent<LayoutElement>()->setFlexibleWidth(2);
  auto* grid = b->gameObject().addComponent<GridLayoutGroup>();
  grid->cellSize = {150, 50};
  grid->spacing = {10, 10};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(s.rect("cell" + std::to_string(i), &b->gameObject()));

  s.driver.runFrame();
  if (e.screenW != 800) {
    s.world.screenWidth = e.screenW;
    s.driver.runFrame();
  }

  EXPECT_FLOAT_EQ(header->rect().height, 100);
  EXPECT_FLOAT_EQ(header->rect().width, e.screenW - 20.0f);
  EXPECT_NEAR(topLeftIn(*header, *root).y, -10, 1e-3);
  EXPECT_NEAR(body->rect().height, 470, 1e-3);
  EXPECT_NEAR(topLeftIn(*body, *root).y, -120, 1e-3);
  EXPECT_NEAR(a->rect().width, e.aWidth, 1e-2);
  EXPECT_NEAR(b->rect().width, e.bWidth, 1e-2);
  EXPECT_NEAR(a->rect().height, 470, 1e-3);
  EXPECT_NEAR(topLeftIn(*b, *body).x, e.aWidth + 20, 1e-2);
  EXPECT_EQ(cells[4]->rect().size(), glm::vec2(150, 50));
  EXPECT_NEAR(topLeftIn(*cells[4], *b).x, e.cell4.x, 1e-3);
  EXPECT_NEAR(topLeftIn(*cells[4], *b).y, e.cell4.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, NestedLayout,
                         // B reports the grid's sizes (min one cell, preferred three columns: 470) and
                         // takes two shares of the surplus, A one.
                         ::testing::Values(Expect{800, 290.0f / 3, 470 + 580.0f / 3, {0, -60}},       // 4 cells a row
                                           Expect{1600, 1090.0f / 3, 470 + 2180.0f / 3, {640, 0}}));  // 7 a row

TEST(ContentSizeFitter, SizesARectangleToItsGroupsPreferredSize) {
  UiScene s;
  RectTransform* list = s.rect("list", nullptr);
  auto* v = list->gameObject().addComponent<VerticalLayoutGroup>();
  v->spacing = 5;
  v->childForceExpandHeight = false;
  list->gameObject().addComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i)
    s.rect("row", &list->gameObject())->gameObject().addComponent<LayoutElement>()->setPreferredHeight(40);
  s.driver.runFrame();
  EXPECT_FLOAT_EQ(list->rect().height, 3 * 40 + 2 * 5);
}

TEST(AspectRatioFitter, ZeroAspectCountsAsOne) {
  UiScene s;
  RectTransform* r = s.rect("r", nullptr);
  r->setSizeDelta({120, 10});
  auto* f = r->gameObject().addComponent<AspectRatioFitter>();
  f->aspectRatio = 0;
  f->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
  f->updateRect();
  EXPECT_FLOAT_EQ(r->rect().height, 120);
}

TEST(RectTransform, KeepsAnchoredPositionsWhenTheParentResizes) {
  UiScene s;
  RectTransform* parent = s.rect("p", nullptr);
  parent->setSizeDelta({200, 100});
  RectTransform* child = s.rect("c", &parent->gameObject());
  child->setAnchors({1, 1}, {1, 1});
  child->setAnchoredPosition({-10, -5});
  int told = 0;
  RectTransform* stretched = s.rect("s", &parent->gameObject(), true);
  stretched->dimensionsChanged += Delegate<void()>::lambda(nullptr, [&] { ++told; });
  parent->setSizeDelta({400, 100});
  EXPECT_EQ(child->anchoredPosition(), glm::vec2(-10, -5));
  EXPECT_FLOAT_EQ(child->transform().localPosition().x, 200 - 10);
  EXPECT_EQ(stretched->rect().size(), glm::vec2(400, 100));
  EXPECT_EQ(told, 1);
}

TEST(RectTransform, InsetFromTheTopEdgePlacesTheRectangleBelowIt) {
  UiScene s;
  RectTransform* parent = s.rect("p", nullptr);
  parent->setSizeDelta({200, 100});
  RectTransform* child = s.rect("c", &parent->gameObject());
  child->setInsetAndSizeFromParentEdge(RectEdge::Top, 15, 30);
  child->setInsetAndSizeFromParentEdge(RectEdge::Left, 5, 50);
  EXPECT_EQ(topLeftIn(*child, *parent), glm::vec2(5, -15));
  EXPECT_EQ(child->rect().size(), glm::vec2(50, 30));
}

}  // namespace
}  // namespace engine::ui
