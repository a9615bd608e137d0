// Hit tests that run only on a change find what a full test of every canvas finds, frame after
// frame: two canvases of moving targets, pictures that take no pointers and a plate a canvas group
// hides from pointers, changed one way per case while the mouse rests (or moves). After every
// frame the mouse's hover and a press at the mouse equal a fresh walk at that point; changes to
// what no pointer can hit walk nothing.
#include <gtest/gtest.h>

#include <functional>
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

// Canvas "Canvas" (order 0, 800 x 600), children in this order:
//   back    full screen, target
//   plate   120 x 120 at (200, 0) from the centre, a picture that takes no pointers, with "label"
//   target  100 x 100 at (-200, 0), target, with "inner" 40 x 40, target
//   hidden  150 x 150 at (0, 200), a group that does not block raycasts, with "ghost" (target)
//   masked  80 x 80 at (0, -200), a mask, with "spill" 400 x 400 (target)
// Canvas "Top" (order 1): "cover" 60 x 60 at (300, 250), target; "deco" 200 x 200 at (-300, -250),
// no target. The mouse rests at the centre, over "back" alone.
struct Scene {
  UiScene s;
  GameObject* top = nullptr;
  Canvas* topCanvas = nullptr;
  RectTransform *back, *plate, *label, *target, *inner, *hidden, *ghost, *masked, *spill, *cover, *deco;
  glm::vec2 mouse{400, 300};
  int frames = 0;

  RectTransform* box(const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size, bool hits) {
    return testing::pictureBox(s, name, parent, at, size, hits);
  }
  Scene() {
    back = s.rect("back", nullptr, true);
    back->gameObject().addComponent<Image>();
    plate = box("plate", nullptr, {200, 0}, {120, 120}, false);
    label = box("label", &plate->gameObject(), {0, 0}, {60, 60}, false);
    target = box("target", nullptr, {-200, 0}, {100, 100}, true);
    inner = box("inner", &target->gameObject(), {0, 0}, {40, 40}, true);
    hidden = s.rect("hidden", nullptr);
    hidden->setAnchoredPosition({0, 200});
    hidden->setSizeDelta({150, 150});
    hidden->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
    ghost = box("ghost", &hidden->gameObject(), {0, 0}, {150, 150}, true);
    masked = s.rect("masked", nullptr);
    masked->setAnchoredPosition({0, -200});
    masked->setSizeDelta({80, 80});
    masked->gameObject().addComponent<RectMask2D>();
    spill = box("spill", &masked->gameObject(), {0, 0}, {400, 400}, true);
    top = s.world.createObject("Top");
    top->addComponent<RectTransform>();
    topCanvas = top->addComponent<Canvas>();
    topCanvas->sortingOrder = 1;
    top->addComponent<CanvasScaler>()->uiScaleMode = ScaleMode::ConstantPixelSize;
    cover = box("cover", top, {300, 250}, {60, 60}, true);
    deco = box("deco", top, {-300, -250}, {200, 200}, false);
    s.world.input().mouseMove(mouse);
    frame();
    frame();
  }
  UiSystem& ui() { return UiSystem::ensure(s.world); }
  void frame() {
    s.driver.runFrame();
    ++frames;
  }
  void moveMouse(glm::vec2 p) {
    mouse = p;
    s.world.input().mouseMove(p);
  }
  /// The full test: every canvas walked at the mouse, topmost hit first.
  RaycastResult fresh() { return testing::fullWalkHit(s, mouse); }
};

/// Slides `rt` from `a` to `b` and back over 8 frames (frame i of the case).
void slide(RectTransform* rt, glm::vec2 a, glm::vec2 b, int i) {
  const float t = static_cast<float>(i % 8 < 4 ? i % 8 : 8 - i % 8) / 4.0f;
  rt->setAnchoredPosition(a + (b - a) * t);
}

struct Case {
  const char* change;
  std::function<void(Scene&, int)> step;  // called before each frame of the case
  enum Walks { None, Some } walks;         // whether the UI walks any canvas meanwhile
};

// Each frame the right button goes down (every other frame) or up: its press is tested at the
// mouse through the same kept hits as the hover.
void checkCase(const Case& c) {
  Scene t;
  uint64_t walksByUi = 0;
  for (int i = 0; i < 24; ++i) {
    c.step(t, i);
    const bool press = i % 2 == 0;
    if (press)
      t.s.world.input().mouseDown(1, t.mouse);
    else
      t.s.world.input().mouseUp(1, t.mouse);
    const uint64_t walks = t.ui().canvasWalks();
    t.frame();
    walksByUi += t.ui().canvasWalks() - walks;
    const RaycastResult full = t.fresh();
    EXPECT_TRUE(sameHit(t.ui().mouseHover().pointerCurrentRaycast, full)) << c.change << ", frame " << i << ", hover";
    EXPECT_EQ(t.ui().mouseHover().pointerEnter.get(), full.gameObject.get()) << c.change << ", frame " << i;
    if (press) {
      const PointerEventData* right = t.ui().pointerData(mousePointerId(1));
      ASSERT_NE(right, nullptr) << c.change;
      EXPECT_TRUE(sameHit(right->pointerPressRaycast, full)) << c.change << ", frame " << i << ", press";
    }
  }
  if (c.walks == Case::None)
    EXPECT_EQ(walksByUi, 0u) << c.change;
  else
    EXPECT_GT(walksByUi, 0u) << c.change;
}

TEST(HitsOnChange, EveryFrameFindsWhatAFullTestFindsAndChangesNoPointerCanHitWalkNothing) {
  const glm::vec2 centre{0, 0}, far{-300, 0};
  const std::vector<Case> cases = {
      {"nothing changes, the mouse rests", [](Scene&, int) {}, Case::None},
      {"the mouse moves over targets and off them",
       [](Scene& t, int i) { t.moveMouse({200.0f + 25.0f * float(i % 10), 300}); }, Case::Some},
      {"a target slides over the mouse and away",
       [&](Scene& t, int i) { slide(t.target, far, centre, i); }, Case::Some},
      {"a target on the top canvas slides over the mouse",
       [](Scene& t, int i) { slide(t.cover, {300, 250}, {0, 0}, i); }, Case::Some},
      {"a picture that takes no pointers slides over the mouse",
       [](Scene& t, int i) { slide(t.plate, {200, 0}, {0, 0}, i); }, Case::None},
      {"a picture on the top canvas that takes no pointers slides over the mouse",
       [](Scene& t, int i) { slide(t.deco, {-300, -250}, {0, 0}, i); }, Case::None},
      {"a picture that takes no pointers grows over the mouse and shrinks",
       [](Scene& t, int i) { t.plate->setSizeDelta(i % 2 ? glm::vec2(600, 600) : glm::vec2(120, 120)); }, Case::None},
      {"a picture that takes no pointers shows and hides",
       [](Scene& t, int i) { t.plate->gameObject().setActive(i % 3 != 0); }, Case::None},
      {"a picture that takes no pointers, before the target under the mouse, is enabled and disabled",
       [](Scene& t, int i) {
         if (i == 0) t.target->setAnchoredPosition({0, 0});
         t.plate->gameObject().getComponent<Image>()->setEnabled(i % 2 == 0);
       },
       Case::Some},  // (the target's first move)
      {"... and the same with the target resting there from the start",
       [](Scene& t, int i) { t.label->gameObject().getComponent<Image>()->setEnabled(i % 2 == 0); }, Case::None},
      // (An object made or destroyed is a change of the objects above it as far as what it holds
      // goes: a picture takes pointers when it is added, so the canvas is walked, and the hits
      // still equal; an empty rectangle walks nothing, although the canvas holds targets.)
      {"a picture that takes no pointers is made under another and destroyed",
       [](Scene& t, int i) {
         if (i % 2 == 0) {
           t.box("extra", &t.plate->gameObject(), {-200, 0}, {300, 300}, false);
         } else if (GameObject* extra = t.plate->gameObject().findChild("extra")) {
           t.s.world.destroy(extra);
         }
       },
       Case::Some},
      {"an empty rectangle is made under the picture that takes no pointers and destroyed",
       [](Scene& t, int i) {
         if (i % 2 == 0) {
           t.s.rect("empty", &t.plate->gameObject())->setSizeDelta({300, 300});
         } else if (GameObject* e = t.plate->gameObject().findChild("empty")) {
           t.s.world.destroy(e);
         }
       },
       Case::None},
      {"a target is made under the plate hidden by its group, over the mouse, and destroyed",
       [](Scene& t, int i) {
         t.hidden->setAnchoredPosition({0, 0});  // (its first move walks nothing either)
         if (i % 2 == 0) {
           t.box("unseen", &t.ghost->gameObject(), {0, 0}, {100, 100}, true);
         } else if (GameObject* u = t.ghost->gameObject().findChild("unseen")) {
           t.s.world.destroy(u);
         }
       },
       Case::None},
      {"a target is given to the picture that takes no pointers, over the mouse, and taken away",
       [](Scene& t, int i) {
         t.plate->setAnchoredPosition({0, 0});
         if (i % 4 == 1) {
           t.label->gameObject().addComponent<Image>();
         } else if (i % 4 == 3) {
           for (Component* c : t.label->gameObject().components())
             if (auto* g = GameObject::match<Image>(c); g && g->raycastTarget && c->alive()) t.s.world.destroy(c);
         }
       },
       Case::Some},
      // (No walk reads what was built since the last walk: its hit settings, and those of a
      // plate built asleep, tell the objects above it.)
      {"a plate that hides its target is built over the mouse and then takes pointers",
       [](Scene& t, int i) {
         if (i == 0) {
           RectTransform* p = t.s.rect("new plate", nullptr);
           p->setSizeDelta({200, 200});
           p->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
           t.box("new button", &p->gameObject(), {0, 0}, {100, 100}, true);
         }
         if (i == 3) t.s.canvasGo->findChild("new plate")->getComponent<CanvasGroup>()->blocksRaycasts = true;
       },
       Case::Some},
      {"a plate that hides its target is built asleep, takes pointers asleep and wakes over the mouse",
       [](Scene& t, int i) {
         if (i == 0) {
           RectTransform* p = t.s.rect("new plate", nullptr);
           p->gameObject().setActive(false);
           p->setSizeDelta({200, 200});
           p->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
           t.box("new button", &p->gameObject(), {0, 0}, {100, 100}, true);
         }
         GameObject* p = t.s.canvasGo->findChild("new plate");
         if (i == 3) p->getComponent<CanvasGroup>()->blocksRaycasts = true;
         if (i == 5) p->setActive(true);
       },
       Case::Some},
      {"a plate hidden by its group slides over the mouse",
       [](Scene& t, int i) { slide(t.hidden, {0, 200}, {0, 0}, i); }, Case::None},
      {"the plate's group lets pointers through and hides them again, over the mouse",
       [](Scene& t, int i) {
         t.hidden->setAnchoredPosition({0, 0});
         t.hidden->gameObject().getComponent<CanvasGroup>()->blocksRaycasts = i % 3 == 1;
       },
       Case::Some},
      {"the plate's group is disabled and enabled, over the mouse",
       [](Scene& t, int i) {
         t.hidden->setAnchoredPosition({0, 0});
         t.hidden->gameObject().getComponent<CanvasGroup>()->setEnabled(i % 3 == 1);
       },
       Case::Some},
      {"the plate's group is destroyed over the mouse",
       [](Scene& t, int i) {
         t.hidden->setAnchoredPosition({0, 0});
         if (i == 5) t.s.world.destroy(t.hidden->gameObject().getComponent<CanvasGroup>());
       },
       Case::Some},
      // (The walk stops at the group that hides the plate, whatever the groups below it say.)
      {"a second group that ends its parents' say is added to the hidden plate",
       [](Scene& t, int i) {
         t.hidden->setAnchoredPosition({0, 0});
         if (i == 3) t.ghost->gameObject().addComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       Case::None},
      {"a target under the mouse is enabled and disabled",
       [](Scene& t, int i) {
         t.target->setAnchoredPosition({0, 0});
         t.target->gameObject().getComponent<Image>()->setEnabled(i % 3 != 0);
       },
       Case::Some},
      {"a target under the mouse is deactivated and activated",
       [](Scene& t, int i) {
         t.target->setAnchoredPosition({0, 0});
         t.inner->gameObject().setActive(i % 4 < 2);
       },
       Case::Some},
      {"the picture that takes no pointers becomes a target and stops being one",
       [](Scene& t, int i) {
         t.plate->setAnchoredPosition({0, 0});
         t.plate->gameObject().getComponent<Image>()->raycastTarget = i % 3 == 1;
       },
       Case::Some},
      {"a target is made under the picture that takes no pointers, over the mouse, and destroyed",
       [](Scene& t, int i) {
         t.plate->setAnchoredPosition({0, 0});
         if (i % 2 == 0) {
           t.box("catcher", &t.label->gameObject(), {0, 0}, {60, 60}, true);
         } else if (GameObject* c = t.label->gameObject().findChild("catcher")) {
           t.s.world.destroy(c);
         }
       },
       Case::Some},
      {"a target is reparented to the top canvas and back",
       [](Scene& t, int i) {
         t.target->setAnchoredPosition({0, 0});
         t.target->gameObject().setParent(i % 2 ? t.top : t.s.canvasGo, false);
       },
       Case::Some},
      {"a target is put before and after the pictures over it",
       [](Scene& t, int i) {
         t.target->setAnchoredPosition({0, 0});
         t.plate->setAnchoredPosition({0, 0});
         t.plate->gameObject().getComponent<Image>()->raycastTarget = true;
         if (i % 2)
           t.target->gameObject().setAsLastSibling();
         else
           t.target->gameObject().setAsFirstSibling();
       },
       Case::Some},
      {"the canvases swap their order",
       [](Scene& t, int i) {
         t.cover->setAnchoredPosition({0, 0});
         t.topCanvas->sortingOrder = i % 2 ? -1 : 1;
       },
       Case::Some},
      {"a mask slides its target over the mouse",
       [](Scene& t, int i) { slide(t.masked, {0, -200}, {0, 0}, i); }, Case::Some},
      // (The walks at the mouse stop at the mask, which clips the point away: what lies under it
      // is not read there, and its moves are not heard.)
      {"a mask's spilled target slides under the mouse while the mask stays away",
       [](Scene& t, int i) { slide(t.spill, {0, 0}, {0, 150}, i); }, Case::None},
  };
  for (const Case& c : cases) checkCase(c);
}

TEST(HitsOnChange, ARandomMixOfChangesAndMovesAlwaysFindsWhatAFullTestFinds) {
  Scene t;
  std::mt19937 rnd(41);
  auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  auto spot = [&]() { return randomSpot(pick, 60.0f); };
  RectTransform* movers[] = {t.target, t.inner, t.plate, t.label, t.hidden, t.ghost, t.masked, t.spill, t.cover, t.deco};
  uint64_t walksByUi = 0;
  bool pressed = false;
  for (int i = 0; i < 400; ++i) {
    const int changes = pick(3);
    for (int k = 0; k < changes; ++k) {
      RectTransform* rt = movers[pick(10)];
      switch (pick(rt == t.target || rt == t.cover ? 9 : 8)) {  // (two of them change canvas)
        case 0: rt->setAnchoredPosition(spot()); break;
        case 1: rt->setSizeDelta(glm::vec2(float(40 + pick(5) * 60))); break;
        case 2: rt->gameObject().setActive(!rt->gameObject().activeSelf()); break;
        case 3:
          if (auto* g = rt->gameObject().getComponent<Image>()) g->setEnabled(!g->enabled());
          break;
        case 4:
          if (auto* g = rt->gameObject().getComponent<Image>(); g && rt != t.plate && rt != t.label)
            g->raycastTarget = !g->raycastTarget;  // (the plate and its label never take pointers)
          break;
        case 5:
          if (auto* grp = t.hidden->gameObject().getComponent<CanvasGroup>()) grp->blocksRaycasts = !grp->blocksRaycasts;
          break;
        case 6: rt->gameObject().setSiblingIndex(pick(4)); break;
        case 7: t.topCanvas->sortingOrder = pick(2) ? -1 : 1; break;
        case 8: rt->gameObject().setParent(pick(2) ? t.top : t.s.canvasGo, false); break;
      }
    }
    const bool press = randomPointerStep(t, pressed, pick, spot);
    pressed = press;
    const uint64_t walks = t.ui().canvasWalks();
    t.frame();
    walksByUi += t.ui().canvasWalks() - walks;
    const RaycastResult full = t.fresh();
    ASSERT_TRUE(sameHoverAndPress(t, press, full)) << "frame " << i;
  }
  // Kept hits were used: fewer walks than two canvases a frame.
  EXPECT_LT(walksByUi, 2u * 400u);
}

TEST(HitsOnChange, ARandomMixOfBuildsDestructionsAndComponentsAlwaysFindsWhatAFullTestFinds) {
  // Small pieces (a picture that takes pointers or not, some with a child target, some hidden by a
  // group, some built asleep) are built under the scene's objects, moved, woken, given and
  // robbed of pictures, groups and masks, their settings flipped, and destroyed, while the mouse
  // rests or moves: whatever a change touched, the hits equal a full test's.
  Scene t;
  std::mt19937 rnd(43);
  auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  auto spot = [&]() { return randomSpot(pick, 60.0f); };
  RectTransform* fixed[] = {t.back, t.target, t.inner, t.plate, t.label, t.hidden, t.ghost, t.masked, t.spill, t.cover, t.deco};
  std::vector<Handle<GameObject>> pieces;
  std::vector<Handle<Component>> added;
  auto anyPiece = [&]() -> GameObject* {
    if (pieces.empty()) return nullptr;
    return pieces[static_cast<size_t>(pick(static_cast<int>(pieces.size())))].get();
  };
  auto anyPlace = [&]() -> GameObject* {  // (the full-screen back, a third of the time)
    GameObject* p = pick(3) == 0 ? anyPiece() : nullptr;
    return p ? p : &fixed[pick(2) == 0 ? 0 : pick(11)]->gameObject();
  };
  bool pressed = false;
  int counted = 0, hitsSeen = 0;
  for (int i = 0; i < 500; ++i) {
    const uint64_t version = t.ui().hitVersion();
    const int changes = pick(4);
    for (int k = 0; k < changes; ++k) {
      switch (pick(9)) {
        case 0: {  // a piece built
          GameObject* parent = anyPlace();
          const bool asleep = pick(4) == 0;
          RectTransform* root = t.s.rect("piece", parent);
          if (asleep) root->gameObject().setActive(false);
          if (pick(3) == 0) root->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
          root->setAnchoredPosition(spot());
          root->setSizeDelta(glm::vec2(float(60 + pick(4) * 60)));
          root->gameObject().addComponent<Image>()->raycastTarget = pick(2) == 0;
          if (pick(2) == 0) t.box("piece child", &root->gameObject(), {0, 0}, glm::vec2(float(30 + pick(3) * 40)), true);
          pieces.emplace_back(&root->gameObject());
          break;
        }
        case 1:  // a piece destroyed
          if (GameObject* g = anyPiece()) t.s.world.destroy(g);
          break;
        case 2:  // a piece moved elsewhere
          if (GameObject* g = anyPiece())
            if (GameObject* to = anyPlace(); to != g && !to->isChildOf(g)) g->setParent(to, false);
          break;
        case 3:  // a piece or its parts put to sleep or woken
          if (GameObject* g = anyPiece()) g->setActive(!g->activeSelf());
          break;
        case 4: {  // a component given
          GameObject* g = anyPlace();
          added.emplace_back(addRandomHitComponent(g, pick, [&] { return pick(4) != 0; }));
          break;
        }
        case 5:  // a given component taken away
          if (!added.empty())
            if (Component* c = added[static_cast<size_t>(pick(static_cast<int>(added.size())))].get()) t.s.world.destroy(c);
          break;
        case 6:  // a setting that decides hits flipped on a given component or a piece's picture
          if (!added.empty()) {
            Component* c = added[static_cast<size_t>(pick(static_cast<int>(added.size())))].get();
            if (auto* g = dynamic_cast<Image*>(c)) g->raycastTarget = !g->raycastTarget;
            if (auto* grp = dynamic_cast<CanvasGroup*>(c)) grp->blocksRaycasts = !grp->blocksRaycasts;
          }
          if (GameObject* g = anyPiece())
            if (auto* img = g->getComponent<Image>()) img->raycastTarget = !img->raycastTarget;
          break;
        case 7:  // a piece's group enabled or disabled
          if (GameObject* g = anyPiece())
            if (auto* grp = g->getComponent<CanvasGroup>()) grp->setEnabled(!grp->enabled());
          break;
        case 8:  // a piece moved on the screen
          if (GameObject* g = anyPiece()) g->getComponent<RectTransform>()->setAnchoredPosition(spot());
          break;
      }
    }
    const bool press = randomPointerStep(t, pressed, pick, spot);
    pressed = press;
    t.frame();
    counted += t.ui().hitVersion() != version ? 1 : 0;
    const RaycastResult full = t.fresh();
    hitsSeen += full.valid() && full.gameObject->name().starts_with("piece") ? 1 : 0;
    ASSERT_TRUE(sameHoverAndPress(t, press, full)) << "frame " << i;
  }
  // (the mix hits the pieces, and some of its frames change nothing a pointer may hit)
  EXPECT_GT(hitsSeen, 10);
  EXPECT_LT(counted, 500);
}

TEST(HitsOnChange, AChangeUnderAnAreaOfPlatesThatTakeNoPointersReadsWhatTheChangeTouched) {
  // An area of plates a group hides from pointers (each a backdrop that would take pointers, a
  // label and an icon), first under the canvas, before a button. Building, moving and destroying
  // one plate reads that plate, however many the area holds; a plate that takes pointers again is
  // found under the mouse.
  UiScene s;
  RectTransform* area = s.rect("area", nullptr, true);
  testing::pictureBox(s, "button", nullptr, {300, 250}, {60, 60}, true);
  UiSystem& ui = UiSystem::ensure(s.world);
  auto buildPlate = [&](int k) {
    RectTransform* p = s.rect("plate " + std::to_string(k), &area->gameObject());
    p->setAnchoredPosition({float(k % 20) * 30.0f - 300.0f, float(k / 20 % 15) * 30.0f - 220.0f});
    p->setSizeDelta({28, 28});
    p->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
    p->gameObject().addComponent<Image>();
    testing::pictureBox(s, "label", &p->gameObject(), {0, 10}, {28, 8}, false);
    testing::pictureBox(s, "icon", &p->gameObject(), {0, -4}, {12, 12}, true);
    return p;
  };
  s.world.input().mouseMove({400, 300});
  std::vector<RectTransform*> plates;
  auto grow = [&](int to) {
    while (static_cast<int>(plates.size()) < to) plates.push_back(buildPlate(static_cast<int>(plates.size())));
    s.driver.runFrame();
    s.driver.runFrame();
  };
  // What building, moving and destroying one more plate reads, with `count` plates there.
  struct Reads {
    uint64_t build, move, destroy;
  };
  auto readsAt = [&](int count) {
    grow(count);
    const uint64_t version = ui.hitVersion();
    uint64_t before = ui.changeReads();
    RectTransform* p = buildPlate(count);
    Reads r{ui.changeReads() - before, 0, 0};
    s.driver.runFrame();
    before = ui.changeReads();
    plates[0]->setAnchoredPosition(plates[0]->anchoredPosition() + glm::vec2(float(count), 0));  // (a plate walks read)
    r.move = ui.changeReads() - before;
    before = ui.changeReads();
    s.world.destroy(&p->gameObject());
    r.destroy = ui.changeReads() - before;
    s.driver.runFrame();
    EXPECT_EQ(ui.hitVersion(), version) << count << " plates: a change no pointer can hit is not counted";
    return r;
  };
  const Reads few = readsAt(10), many = readsAt(300);
  EXPECT_EQ(many.build, few.build);
  EXPECT_EQ(many.move, few.move);
  EXPECT_EQ(many.destroy, few.destroy);
  EXPECT_LE(many.build, 40u);  // (a plate of three objects, each change reading a few of them)
  // A plate no walk has read yet takes pointers under the mouse: its icon is hit, as a full walk
  // finds it.
  RectTransform* p = plates[240];
  p->setAnchoredPosition({0, 0});
  p->gameObject().getComponent<CanvasGroup>()->blocksRaycasts = true;
  s.driver.runFrame();
  const RaycastResult full = testing::fullWalkHit(s, {400, 300});
  EXPECT_TRUE(sameHit(ui.mouseHover().pointerCurrentRaycast, full));
  EXPECT_EQ(ui.mouseHover().pointerEnter.get(), p->gameObject().findChild("icon"));
  // Again with a plate built asleep, which takes pointers while asleep and then wakes.
  s.world.destroy(&p->gameObject());
  s.driver.runFrame();
  RectTransform* late = s.rect("late plate", &area->gameObject());
  late->gameObject().setActive(false);
  late->setSizeDelta({28, 28});
  late->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
  late->gameObject().addComponent<Image>();
  testing::pictureBox(s, "icon", &late->gameObject(), {0, -4}, {12, 12}, true);
  s.driver.runFrame();
  late->gameObject().getComponent<CanvasGroup>()->blocksRaycasts = true;
  s.driver.runFrame();
  late->gameObject().setActive(true);
  s.driver.runFrame();
  EXPECT_TRUE(sameHit(ui.mouseHover().pointerCurrentRaycast, testing::fullWalkHit(s, {400, 300})));
  EXPECT_EQ(ui.mouseHover().pointerEnter.get(), late->gameObject().findChild("icon"));
}

TEST(HitsOnChange, ACanvasWithNothingToHitIsWalkedOnceForAMovingMouseUntilSomethingThereChanges) {
  Scene t;
  // The top canvas's one target goes: what is left there takes no pointers.
  t.cover->gameObject().setActive(false);
  uint64_t walksByUi = 0;
  for (int i = 0; i < 12; ++i) {
    t.moveMouse({100.0f + 40.0f * float(i), 150.0f + 20.0f * float(i)});
    const uint64_t walks = t.ui().canvasWalks();
    t.frame();
    walksByUi += t.ui().canvasWalks() - walks;
    EXPECT_TRUE(sameHit(t.ui().mouseHover().pointerCurrentRaycast, t.fresh())) << "frame " << i;
  }
  // The top canvas once (the first frame), the lower one (always hit) every frame.
  EXPECT_EQ(walksByUi, 12u + 1u);
  // The cover comes back under the mouse: found at once.
  t.cover->setAnchoredPosition(t.mouse - glm::vec2(400, 300));
  t.cover->gameObject().setActive(true);
  t.frame();
  EXPECT_EQ(nameOf(t.ui().mouseHover().pointerCurrentRaycast), "cover");
}

TEST(HitsOnChange, ACanvasWhoseTargetsAMaskClippedAwayIsWalkedForEachPoint) {
  // The top canvas's one target lies under a mask away from where the mouse starts: the first
  // walk meets no target, but only because the mask clipped the point away. The mouse then goes
  // into the mask, where the target is.
  Scene t;
  t.cover->gameObject().setActive(false);
  t.deco->gameObject().addComponent<RectMask2D>();  // 200 x 200 at (-300, -250) from the centre
  RectTransform* kept = t.box("kept", &t.deco->gameObject(), {0, 0}, {100, 100}, true);
  t.frame();
  for (int i = 0; i <= 6; ++i) {
    // From (400, 300) to (100, 50), the middle of the mask and of its target.
    t.moveMouse(glm::vec2(400, 300) + (glm::vec2(100, 50) - glm::vec2(400, 300)) * (float(i) / 6.0f));
    t.frame();
    EXPECT_TRUE(sameHit(t.ui().mouseHover().pointerCurrentRaycast, t.fresh())) << "step " << i;
  }
  EXPECT_EQ(t.ui().mouseHover().pointerEnter.get(), &kept->gameObject());
}

}  // namespace
}  // namespace engine::ui
