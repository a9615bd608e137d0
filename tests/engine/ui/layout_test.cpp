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

// A row laid out backwards skips its inactive and layout-ignoring children, and after children are
// switched on and off it is laid out again from the children as they are then.
TEST(HorizontalLayout, LaysOutOnlyTheTakingPartChildrenBackwardsAndAgainAfterTheyChange) {
  UiScene s(800, 600);
  RectTransform* row = s.rect("row", nullptr);
  row->setSizeDelta({400, 60});
  auto* h = row->gameObject().addComponent<HorizontalLayoutGroup>();
  h->padding = {5, 5, 0, 0};
  h->spacing = 10;
  h->childForceExpandWidth = false;
  h->reverseArrangement = true;
  const float widths[4] = {100, 50, 70, 30};
  RectTransform* kids[4];
  for (int i = 0; i < 4; ++i) {
    kids[i] = s.rect("kid" + std::to_string(i), &row->gameObject());
    kids[i]->gameObject().addComponent<LayoutElement>()->setPreferredWidth(widths[i]);
  }
  kids[1]->gameObject().setActive(false);
  kids[2]->gameObject().getComponent<LayoutElement>()->ignoreLayout = true;
  kids[2]->setSizeDelta({70, 20});
  s.driver.runFrame();
  // Backwards: kid3, then kid0; kid1 is off and kid2 keeps its own rectangle.
  EXPECT_NEAR(topLeftIn(*kids[3], *row).x, 5, 1e-3);
  EXPECT_NEAR(topLeftIn(*kids[0], *row).x, 5 + 30 + 10, 1e-3);
  EXPECT_FLOAT_EQ(kids[0]->rect().width, 100);
  EXPECT_FLOAT_EQ(kids[2]->rect().height, 20);
  EXPECT_FLOAT_EQ(h->preferredWidth(), 10 + 100 + 10 + 30);

  kids[1]->gameObject().setActive(true);
  kids[3]->gameObject().setActive(false);
  markLayoutForRebuild(*row);
  s.driver.runFrame();
  EXPECT_NEAR(topLeftIn(*kids[1], *row).x, 5, 1e-3);
  EXPECT_NEAR(topLeftIn(*kids[0], *row).x, 5 + 50 + 10, 1e-3);
  EXPECT_FLOAT_EQ(kids[1]->rect().width, 50);
  EXPECT_FLOAT_EQ(h->preferredWidth(), 10 + 100 + 10 + 50);
}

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

// Setters reached from inside a setter (a size listener that resizes another rectangle) place
// every rectangle the same with the UI system lending the setters' lists and without one.
TEST(RectTransform, NestedSettersPlaceTheSameWithTheUiSystemsListsAndWithout) {
  struct Placed {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> sizes;
  };
  auto play = [](bool withUiSystem) {
    World world;
    if (withUiSystem) UiSystem::ensure(world);
    EXPECT_EQ(world.service<UiSystem>() != nullptr, withUiSystem);
    GameObject* rootGo = world.createObject("root");
    auto* root = rootGo->addComponent<RectTransform>();
    root->setSizeDelta({300, 200});
    std::vector<RectTransform*> all{root};
    auto add = [&](const char* name, GameObject* parent, bool stretch) {
      auto* rt = world.createObject(name, parent)->addComponent<RectTransform>();
      if (stretch) {
        rt->setAnchors({0, 0}, {1, 1});
        rt->setSizeDelta({-20, -20});
      } else {
        rt->setAnchors({1, 0}, {1, 0});
        rt->setAnchoredPosition({-15, 25});
        rt->setSizeDelta({40, 30});
      }
      all.push_back(rt);
      return rt;
    };
    RectTransform* panel = add("panel", rootGo, true);
    RectTransform* corner = add("corner", &panel->gameObject(), false);
    RectTransform* inner = add("inner", &panel->gameObject(), true);
    RectTransform* badge = add("badge", &inner->gameObject(), false);
    RectTransform* other = add("other", rootGo, false);
    // When the inner rectangle changes size, the other one follows it (a setter inside a setter,
    // which itself moves a subtree).
    struct Follower : Component, RectSizeListener {
      RectTransform* self = nullptr;
      RectTransform* follows = nullptr;
      void onRectTransformDimensionsChange() override {
        follows->setSizeDelta(self->rect().size() * 0.25f);
        follows->setAnchoredPosition({-self->rect().size().x * 0.1f, 12});
      }
    };
    auto* f = inner->gameObject().addComponent<Follower>();
    f->self = inner;
    f->follows = other;
    add("otherChild", &other->gameObject(), true);
    for (glm::vec2 size : {glm::vec2(500, 300), glm::vec2(120, 90), glm::vec2(640, 480)}) {
      root->setSizeDelta(size);
      panel->setAnchors({0.1f, 0}, {1, 0.9f});
      corner->setPivot({0, 1});
      badge->setAnchoredPosition({size.x * 0.01f, 3});
    }
    Placed p;
    for (RectTransform* rt : all) {
      p.positions.push_back(rt->transform().localPosition());
      p.sizes.push_back(rt->rect().size());
    }
    return p;
  };
  const Placed lent = play(true), own = play(false);
  EXPECT_EQ(lent.positions, own.positions);
  EXPECT_EQ(lent.sizes, own.sizes);
  // The follower did follow: the other rectangle is a quarter of the inner one.
  EXPECT_EQ(own.sizes[5], own.sizes[3] * 0.25f);
}

// The placing of many children of one parent with the parent's rectangle passed in gives what
// the walking setter and getter give, for anchors apart and together and pivots off centre.
TEST(RectTransform, PlacingWithinAGivenParentRectangleMatchesTheWalkingCalls) {
  UiScene s;
  RectTransform* parent = s.rect("p", nullptr);
  parent->setSizeDelta({300, 170});
  parent->setPivot({0.2f, 0.7f});
  struct Row {
    glm::vec2 aMin, aMax, pivot, size, at;
  };
  const Row rows[] = {
      {{0, 0}, {0, 0}, {0.5f, 0.5f}, {35, 35}, {-40.5f, 812.25f}},
      {{0.3f, 0.1f}, {0.9f, 0.8f}, {0, 1}, {-20, 10}, {7, -3}},
      {{1, 1}, {1, 1}, {0.25f, 0.75f}, {50, 20}, {-10, -5}},
  };
  for (const Row& r : rows) {
    RectTransform* walked = s.rect("walked", &parent->gameObject());
    RectTransform* given = s.rect("given", &parent->gameObject());
    for (RectTransform* rt : {walked, given}) {
      rt->setAnchors(r.aMin, r.aMax);
      rt->setPivot(r.pivot);
      rt->setSizeDelta(r.size);
    }
    walked->setAnchoredPosition(r.at);
    given->setAnchoredPositionWithin(r.at, parent->rect());
    EXPECT_EQ(given->transform().localPosition(), walked->transform().localPosition());
    EXPECT_EQ(given->rectWithin(parent->rect()), walked->rect());
    given->setAnchoredPositionWithin(r.at, parent->rect());  // already there: unchanged
    EXPECT_EQ(given->anchoredPosition(), walked->anchoredPosition());
  }
}

}  // namespace
}  // namespace engine::ui
