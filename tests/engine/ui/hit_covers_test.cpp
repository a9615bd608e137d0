// Hit tests pass over the subtrees whose kept screen covers leave the point out: a canvas of three
// pages side by side (a page scroller's, two of them parked beside the screen), each with panels,
// buttons, a mask spilling a target and a plate a group hides, and a mark that moves every frame
// (a change that makes the canvas walked again). Every frame the mouse's hover and a press equal
// a full walk of every object at that point, depth included, whatever changed; and a frame whose
// only change is the mark reads the page shown and little else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/hit_checks.h"

namespace engine::ui {
namespace {

using testing::nameOf;
using testing::sameHit;
using testing::addRandomHitComponent;
using testing::randomPointerStep;
using testing::randomSpot;
using testing::sameHoverAndPress;
using testing::UiScene;

struct Pages {
  UiScene s;
  RectTransform* strip = nullptr;  // the three pages, moved by a page's width to turn them
  RectTransform* mark = nullptr;   // a target at the canvas's top level
  std::vector<RectTransform*> movers;
  std::vector<RectTransform*> pages;
  glm::vec2 mouse{400, 300};
  size_t objects = 0;

  RectTransform* box(const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size, bool hits) {
    ++objects;
    return testing::pictureBox(s, name, parent, at, size, hits);
  }
  explicit Pages(bool covers) {
    s.world.input().mouseMove(mouse);
    UiSystem::ensure(s.world).useHitCovers = covers;
    strip = s.rect("strip", nullptr, true);
    ++objects;
    for (int p = 0; p < 3; ++p) {
      const std::string n = "page" + std::to_string(p);
      RectTransform* page = box(n, &strip->gameObject(), {800.0f * float(p - 1), 0}, {800, 600}, true);
      pages.push_back(page);
      for (int k = 0; k < 4; ++k) {
        const glm::vec2 at{-250.0f + 170.0f * float(k), 120.0f * float(k % 2) - 60.0f};
        RectTransform* panel = box(n + " panel" + std::to_string(k), &page->gameObject(), at, {150, 150}, k != 1);
        movers.push_back(panel);
        movers.push_back(box(n + " button a" + std::to_string(k), &panel->gameObject(), {0, 40}, {60, 30}, true));
        movers.push_back(box(n + " button b" + std::to_string(k), &panel->gameObject(), {0, -40}, {60, 30}, true));
      }
      RectTransform* masked = box(n + " masked", &page->gameObject(), {0, 220}, {120, 60}, false);
      masked->gameObject().addComponent<RectMask2D>();
      movers.push_back(masked);
      movers.push_back(box(n + " spill", &masked->gameObject(), {0, 0}, {300, 300}, true));
      RectTransform* hidden = box(n + " hidden", &page->gameObject(), {0, -220}, {200, 60}, false);
      hidden->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
      movers.push_back(hidden);
      movers.push_back(box(n + " ghost", &hidden->gameObject(), {0, 0}, {200, 60}, true));
    }
    mark = box("mark", nullptr, {0, 0}, {40, 40}, true);
    frame();
    frame();
  }
  UiSystem& ui() { return UiSystem::ensure(s.world); }
  void frame() { s.driver.runFrame(); }
  void moveMouse(glm::vec2 p) {
    mouse = p;
    s.world.input().mouseMove(p);
  }
  RaycastResult fresh() { return testing::fullWalkHit(s, mouse); }
};

TEST(HitCovers, AFrameWhoseOnlyChangeIsAMovingMarkReadsThePageShownAndFindsWhatAFullWalkFinds) {
  uint64_t walked[2] = {};
  for (const bool covers : {false, true}) {
    Pages t(covers);
    t.moveMouse({430, 330});  // over the shown page's backdrop, between its panels
    t.frame();
    for (int i = 0; i < 20; ++i) {
      // The mark wanders around the mouse, on and off it.
      t.mark->setAnchoredPosition({float((i + 1) % 5) * 20.0f, float((i + 1) % 3) * 25.0f});
      const uint64_t before = t.ui().objectsWalked();
      t.frame();
      walked[covers] += t.ui().objectsWalked() - before;  // (the full walk below not counted)
      EXPECT_TRUE(sameHit(t.ui().mouseHover().pointerCurrentRaycast, t.fresh())) << "frame " << i;
    }
  }
  // Without covers every frame reads all of the canvas (48 objects: the canvas, the strip, the
  // mark and 15 a page; what a group hides or a mask clips away is not read); with them the
  // parked pages are passed over whole and, on the page shown, every panel away from the mouse.
  EXPECT_EQ(walked[0], 20u * 48u);
  EXPECT_LE(walked[1], 20u * 6u);
}

TEST(HitCovers, ARandomMixOfChangesPageTurnsAndMovesAlwaysFindsWhatAFullWalkFinds) {
  Pages t(true);
  std::mt19937 rnd(7);
  auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  auto spot = [&]() { return randomSpot(pick, 70.0f); };
  bool pressed = false;
  int hitsSeen = 0;
  for (int i = 0; i < 600; ++i) {
    t.mark->setAnchoredPosition(spot());
    const int changes = pick(3);
    for (int k = 0; k < changes; ++k) {
      RectTransform* rt = t.movers[static_cast<size_t>(pick(static_cast<int>(t.movers.size())))];
      switch (pick(10)) {
        case 0: rt->setAnchoredPosition(spot()); break;
        case 1: rt->setSizeDelta(glm::vec2(float(30 + pick(5) * 50))); break;
        case 2: rt->gameObject().setActive(!rt->gameObject().activeSelf()); break;
        case 3:
          if (auto* g = rt->gameObject().getComponent<Image>()) g->setEnabled(!g->enabled());
          break;
        case 4:
          if (auto* g = rt->gameObject().getComponent<Image>()) g->raycastTarget = !g->raycastTarget;
          break;
        case 5:
          if (auto* grp = rt->gameObject().getComponent<CanvasGroup>()) grp->blocksRaycasts = !grp->blocksRaycasts;
          break;
        case 6: rt->gameObject().setSiblingIndex(pick(4)); break;
        case 7:
          // To another page, or to a panel of one (never below itself).
          if (RectTransform* to = t.pages[static_cast<size_t>(pick(3))]; !to->gameObject().isChildOf(&rt->gameObject()))
            rt->gameObject().setParent(&to->gameObject(), false);
          break;
        case 8: t.strip->setAnchoredPosition({800.0f * float(pick(3) - 1), 0}); break;  // a page turn
        case 9:
          if (auto* m = rt->gameObject().getComponent<RectMask2D>()) m->setEnabled(!m->enabled());
          break;
      }
    }
    const bool press = randomPointerStep(t, pressed, pick, spot);
    pressed = press;
    t.frame();
    const RaycastResult full = t.fresh();
    hitsSeen += full.valid() ? 1 : 0;
    ASSERT_TRUE(sameHoverAndPress(t, press, full)) << "frame " << i;
  }
  EXPECT_GT(hitsSeen, 100);  // (the mix hits things, not only the empty screen)
}

TEST(HitCovers, BuildsDestructionsAndComponentsUnderThePagesAlwaysFindWhatAFullWalkFinds) {
  // Pieces (a picture that takes pointers or not, with a child target or not, some hidden by a
  // group, some built asleep) built under the pages' objects, moved, woken, given and robbed of
  // pictures, groups and masks, and destroyed; the pages turn and the mark wanders meanwhile.
  Pages t(true);
  std::mt19937 rnd(9);
  auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  auto spot = [&]() { return randomSpot(pick, 70.0f); };
  std::vector<Handle<GameObject>> pieces;
  std::vector<Handle<Component>> added;
  auto anyPiece = [&]() -> GameObject* {
    return pieces.empty() ? nullptr : pieces[static_cast<size_t>(pick(static_cast<int>(pieces.size())))].get();
  };
  auto anyPlace = [&]() -> GameObject* {
    GameObject* p = pick(3) == 0 ? anyPiece() : nullptr;
    return p ? p : &t.movers[static_cast<size_t>(pick(static_cast<int>(t.movers.size())))]->gameObject();
  };
  bool pressed = false;
  int hitsSeen = 0;
  for (int i = 0; i < 500; ++i) {
    t.mark->setAnchoredPosition(spot());
    const int changes = pick(4);
    for (int k = 0; k < changes; ++k) {
      switch (pick(8)) {
        case 0: {
          RectTransform* root = t.s.rect("piece", anyPlace());
          if (pick(4) == 0) root->gameObject().setActive(false);
          if (pick(3) == 0) root->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
          root->setAnchoredPosition(spot());
          root->setSizeDelta(glm::vec2(float(40 + pick(4) * 50)));
          root->gameObject().addComponent<Image>()->raycastTarget = pick(2) == 0;
          if (pick(2) == 0) t.box("piece child", &root->gameObject(), {0, 0}, glm::vec2(float(30 + pick(3) * 40)), true);
          pieces.emplace_back(&root->gameObject());
          break;
        }
        case 1:
          if (GameObject* g = anyPiece()) t.s.world.destroy(g);
          break;
        case 2:
          if (GameObject* g = anyPiece())
            if (GameObject* to = anyPlace(); to != g && !to->isChildOf(g)) g->setParent(to, false);
          break;
        case 3:
          if (GameObject* g = anyPiece()) g->setActive(!g->activeSelf());
          break;
        case 4: {
          GameObject* g = anyPlace();
          added.emplace_back(addRandomHitComponent(g, pick, [&] { return pick(2) == 0; }));
          break;
        }
        case 5:
          if (!added.empty())
            if (Component* c = added[static_cast<size_t>(pick(static_cast<int>(added.size())))].get()) t.s.world.destroy(c);
          break;
        case 6:
          if (GameObject* g = anyPiece())
            if (auto* img = g->getComponent<Image>()) img->raycastTarget = !img->raycastTarget;
          if (GameObject* g = anyPiece())
            if (auto* grp = g->getComponent<CanvasGroup>()) grp->blocksRaycasts = !grp->blocksRaycasts;
          break;
        case 7: t.strip->setAnchoredPosition({800.0f * float(pick(3) - 1), 0}); break;
      }
    }
    const bool press = randomPointerStep(t, pressed, pick, spot);
    pressed = press;
    t.frame();
    const RaycastResult full = t.fresh();
    hitsSeen += full.valid() && full.gameObject->name().starts_with("piece") ? 1 : 0;
    ASSERT_TRUE(sameHoverAndPress(t, press, full)) << "frame " << i;
  }
  EXPECT_GT(hitsSeen, 8);  // (the mix hits the pieces)
}

}  // namespace
}  // namespace engine::ui
