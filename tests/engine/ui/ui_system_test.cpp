/*
 * Checks how UiSystem tracks canvases, orders roots and raycast hits, places an overlay canvas,
 * culls what lies off the screen and works through queued layout rebuilds. Each test builds a
 * small world and changes it, then either asks the system directly or first runs a driver frame or
 * refreshCanvases to have the canvases placed. Where no frame runs between a change and its check,
 * the change has to show at once. The rebuild tests watch the layout passes through a recorder
 * component that writes object names into a vector owned by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::UiScene;

// Turns the system's handles into raw pointers, in the system's own order, so a whole list can be
// compared with one expectation. Handles that test false are skipped.
std::vector<Canvas*> listed(const UiSystem& ui) {
  std::vector<Canvas*> out;
  for (const auto& h : ui.canvases())
    if (h) out.push_back(h.get());
  return out;
}

// The sorting order is set after the component is added. In a world that already has its UI
// system, the canvas has by then joined with its default order, so sorting has to use the value
// current when the roots are asked for.
Canvas* addCanvas(World& w, const char* name, int order, GameObject* parent = nullptr) {
  GameObject* go = w.createObject(name, parent);
  go->addComponent<RectTransform>();
  auto* c = go->addComponent<Canvas>();
  c->sortingOrder = order;
  return c;
}

TEST(UiSystemCanvases, JoinOnEnableAndLeaveOnDisableDeactivationAndDestruction) {
  UiScene s;
  UiSystem& ui = UiSystem::ensure(s.world);
  Canvas* extra = addCanvas(s.world, "extra", 0);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{s.canvas, extra}));
  // No frame runs between the switches and the checks: enabling and deactivating must change the
  // list immediately.
  extra->setEnabled(false);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{s.canvas}));
  extra->setEnabled(true);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{s.canvas, extra}));
  extra->gameObject().setActive(false);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{s.canvas}));
  // Made active again first, so that its leaving the list afterwards is due to the destruction and
  // not to the earlier deactivation. Only the destruction is given a frame to take effect.
  extra->gameObject().setActive(true);
  s.world.destroy(&extra->gameObject());
  s.driver.runFrame();
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{s.canvas}));
}

TEST(UiSystemCanvases, ASystemMadeLaterTakesTheCanvasesAlreadyEnabled) {
  World w;
  Canvas* on = addCanvas(w, "on", 0);
  Canvas* off = addCanvas(w, "off", 0);
  off->setEnabled(false);
  Canvas* hidden = addCanvas(w, "hidden", 0);
  hidden->gameObject().setActive(false);
  // The system is first made here, after all three canvases, so it has to find the enabled and
  // active one in the world instead of being told when it was enabled.
  UiSystem& ui = UiSystem::ensure(w);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{on}));
  off->setEnabled(true);
  hidden->gameObject().setActive(true);
  EXPECT_EQ(listed(ui), (std::vector<Canvas*>{on, off, hidden}));
}

TEST(UiSystemCanvases, RootCanvasesComeBySortingOrderThenCreationAndLeaveOutNestedOnes) {
  UiScene s;  // its canvas has order 0
  Canvas* high = addCanvas(s.world, "high", 5);
  Canvas* low = addCanvas(s.world, "low", -1);
  Canvas* tie = addCanvas(s.world, "tie", 0);
  addCanvas(s.world, "nested", 9, &high->gameObject());
  Canvas* moved = addCanvas(s.world, "moved", 7);
  // Orders -1, 0, 0, 5, 7: the scene's canvas and "tie" share 0, so the one created first leads.
  // "nested" has order 9 and would come last if it counted as a root.
  EXPECT_EQ(UiSystem::ensure(s.world).rootCanvases(), (std::vector<Canvas*>{low, s.canvas, tie, high, moved}));
  moved->gameObject().setParent(&tie->gameObject());
  EXPECT_EQ(UiSystem::ensure(s.world).rootCanvases(), (std::vector<Canvas*>{low, s.canvas, tie, high}))
      << "a canvas placed under another is no longer a root";
}

TEST(UiSystemCanvases, RaycastsSeeOnlyEnabledCanvasesWithTheHigherOrderFirst) {
  UiScene s;
  RectTransform* back = s.rect("back", nullptr);
  back->setSizeDelta({100, 100});
  back->gameObject().addComponent<Image>();
  Canvas* top = addCanvas(s.world, "top", 3);
  // Matches the scaler of the scene's own canvas, so both 100 by 100 rectangles cover the middle
  // of the 800 by 600 screen, where the ray at (400, 300) goes.
  top->gameObject().addComponent<CanvasScaler>()->uiScaleMode = ScaleMode::ConstantPixelSize;
  RectTransform* front = s.rect("front", &top->gameObject());
  front->setSizeDelta({100, 100});
  front->gameObject().addComponent<Image>();
  UiSystem& ui = UiSystem::ensure(s.world);
  ui.refreshCanvases();
  auto hits = ui.raycastAll({400, 300});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), &front->gameObject());
  EXPECT_EQ(hits[1].gameObject.get(), &back->gameObject());
  // There is no refresh after this, so the raycast itself must leave the disabled canvas out.
  top->setEnabled(false);
  hits = ui.raycastAll({400, 300});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject.get(), &back->gameObject());
}

TEST(UiSystemCanvases, AnOverlayCanvasPlacedAgainFollowsTheScreenItsScaleAndUndoesMovesFromOutside) {
  UiScene s;
  RectTransform* box = s.rect("box", nullptr);
  box->setSizeDelta({100, 50});
  UiSystem& ui = UiSystem::ensure(s.world);
  // Corners 0 and 2 are diagonally opposite, so half their sum is the centre and their difference
  // in x is the width: x values of 350 and 450 give centre 400 and width 100.
  auto expectBox = [&](glm::vec2 centre, float width, const char* when) {
    const auto c = box->worldCorners();
    EXPECT_NEAR((c[0].x + c[2].x) / 2, centre.x, 1e-3) << when;
    EXPECT_NEAR((c[0].y + c[2].y) / 2, centre.y, 1e-3) << when;
    EXPECT_NEAR(c[2].x - c[0].x, width, 1e-3) << when;
  };
  // Several frames at the same screen size, so that a placement which adds up from frame to frame
  // would show as drift.
  for (int i = 0; i < 3; ++i) s.driver.runFrame();
  expectBox({400, 300}, 100, "placed at an unchanged screen");
  Transform& t = s.canvasGo->transform();
  t.setLocalPosition({10, 20, 0});
  t.setLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
  t.setLocalScale({2, 2, 2});
  // A refresh alone, without a frame, has to overwrite the position, rotation and scale set by
  // hand above.
  ui.refreshCanvases();
  expectBox({400, 300}, 100, "after the canvas object was moved, turned and scaled by hand");
  s.world.screenWidth = 1000;
  s.world.screenHeight = 500;
  s.driver.runFrame();
  expectBox({500, 250}, 100, "after the screen changed");
  // The centre stays at half of 1000 by 500 while the 100 unit box doubles to 200 pixels.
  s.canvasGo->getComponent<CanvasScaler>()->scaleFactor = 2;
  s.driver.runFrame();
  expectBox({500, 250}, 200, "after the scale factor changed");
  GameObject* holder = s.world.createObject("holder");
  // The canvas is placed in world terms: if the parent's offset of 50 were added on top, the
  // centre would come out at 550.
  holder->transform().setPosition({50, 0, 0});
  s.canvasGo->setParent(holder);
  s.driver.runFrame();
  expectBox({500, 250}, 200, "under a moved parent");
  holder->transform().setPosition({-70, 30, 0});
  s.driver.runFrame();
  expectBox({500, 250}, 200, "after the parent moved again");
}


TEST(UiSystemDrawing, WhatLiesBesideTheScreenIsNotDrawnAndShowsWhenTheScreenReachesIt) {
  // Three screen-sized pages side by side, as a page scroller parks them: only the one on the
  // screen sends quads (the others end and start at its edges).
  UiScene s;
  const char* names[] = {"left", "middle", "right"};
  RectTransform* pages[3] = {};
  for (int i = 0; i < 3; ++i) {
    RectTransform* page = pages[i] = s.rect(names[i], nullptr, true);
    // The offsets are -800, 0 and 800, so the pages span -800 to 0, 0 to 800 and 800 to 1600. The
    // outer two touch the screen's edges without overlapping it.
    page->setAnchoredPosition({(i - 1) * 800.0f, 0});
    page->gameObject().addComponent<Image>()->color = Color(0.2f, 0.3f, 0.4f, 1);
  }
  s.driver.runFrame();
  DrawList2D list;
  UiSystem::ensure(s.world).draw(list);
  // Four vertices make one quad. The first one at x = 0 shows that it is the middle page that was
  // kept.
  ASSERT_EQ(list.vertices().size(), 4u);
  EXPECT_FLOAT_EQ(list.vertices()[0].position.x, 0);
  EXPECT_FALSE(list.batches()[0].clipped);
  list.clear();
  // The right page moved a little way in: it shows that very frame.
  pages[2]->setAnchoredPosition({700, 0});
  // Drawn without a frame in between. The right page now spans 700 to 1500, so 100 pixels of it
  // are on the screen, and its quad brings the count to eight.
  UiSystem::ensure(s.world).draw(list);
  EXPECT_EQ(list.vertices().size(), 8u);
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

/// Records the layout passes it is given, by its object's name.
class PassRecorder : public Component, public LayoutController {
 public:
  // Must be set before the first layout pass reaches the component, since the pass uses it without
  // a null check. The vector belongs to the test.
  std::vector<std::string>* passes = nullptr;
  int queueAgain = 0;  // times its pass queues its own rectangle again
  void setLayoutHorizontal() override {
    passes->emplace_back(gameObject().name());
    if (queueAgain > 0) {
      // Counted down before queueing, so the repeats come to an end. The request arrives while the
      // system is still working through its queue.
      --queueAgain;
      UiSystem::ensure(world()).queueRebuild(*gameObject().getComponent<RectTransform>());
    }
  }
  // Left empty so that one rebuild adds one name, not two.
  void setLayoutVertical() override {}
};

TEST(UiSystemRebuilds, QueuedRootsRebuildOutermostFirstWithTiesInTheOrderQueuedAndEachOnce) {
  UiScene s;
  UiSystem& ui = UiSystem::ensure(s.world);
  std::vector<std::string> passes;
  // Roots on separate branches, so each pass names one root: depth below the canvas in brackets.
  auto root = [&](const char* name, GameObject* parent) {
    RectTransform* rt = s.rect(name, parent);
    rt->gameObject().addComponent<PassRecorder>()->passes = &passes;
    return rt;
  };
  RectTransform* a1 = root("a1", nullptr);                                                         // [1]
  // The rectangles c, d, e and h only add depth. They carry no recorder, so their names can't
  // appear in the list.
  RectTransform* c2 = root("c2", &s.rect("c", nullptr)->gameObject());                             // [2]
  RectTransform* f3 = root("f3", &s.rect("e", &s.rect("d", nullptr)->gameObject())->gameObject()); // [3]
  RectTransform* g1 = root("g1", nullptr);                                                         // [1]
  RectTransform* h2 = root("h2", &s.rect("h", nullptr)->gameObject());                             // [2]
  passes.clear();
  for (int round = 0; round < 2; ++round) {
    // By depth this gives a1 and g1, then c2 and h2, then f3, each pair in the order first queued;
    // the second c2 and f3 add nothing. The second round shows that a finished run leaves the
    // roots free to be queued anew.
    for (RectTransform* rt : {f3, c2, a1, h2, g1, c2, f3}) ui.queueRebuild(*rt);
    ui.runQueuedRebuilds();
    EXPECT_EQ(passes, (std::vector<std::string>{"a1", "g1", "c2", "h2", "f3"})) << "round " << round;
    passes.clear();
  }
  ui.runQueuedRebuilds();  // nothing queued: nothing rebuilt
  EXPECT_TRUE(passes.empty());
}

TEST(UiSystemRebuilds, ARootQueuedByItsOwnRebuildIsRebuiltAgainAndOneDestroyedWhileQueuedIsNot) {
  UiScene s;
  UiSystem& ui = UiSystem::ensure(s.world);
  std::vector<std::string> passes;
  auto root = [&](const char* name) {
    RectTransform* rt = s.rect(name, nullptr);
    rt->gameObject().addComponent<PassRecorder>()->passes = &passes;
    return rt;
  };
  RectTransform* again = root("again");
  RectTransform* gone = root("gone");
  RectTransform* kept = root("kept");
  again->gameObject().getComponent<PassRecorder>()->queueAgain = 1;
  passes.clear();
  for (RectTransform* rt : {again, gone, kept, again}) ui.queueRebuild(*rt);
  // Destroyed after being queued and before any frame runs, so the queue still holds an entry for
  // it that must be passed over.
  s.world.destroy(&gone->gameObject());
  ui.runQueuedRebuilds();
  // All roots have the same depth. The duplicate "again" in the loop is dropped; the second entry
  // comes from its own pass, which queues it behind "kept".
  EXPECT_EQ(passes, (std::vector<std::string>{"again", "kept", "again"}));
  // Once rebuilt, a root can be queued again (and once only).
  s.driver.runFrame();  // (the destroyed one freed)
  passes.clear();
  RectTransform* late = root("late");  // (perhaps in the freed one's place)
  passes.clear();
  // "late" has to be accepted even if it took over the freed object's storage, so nothing
  // remembered about the destroyed root may count against it.
  for (RectTransform* rt : {kept, late, kept, late}) ui.queueRebuild(*rt);
  ui.runQueuedRebuilds();
  EXPECT_EQ(passes, (std::vector<std::string>{"kept", "late"}));
}

}  // namespace
}  // namespace engine::ui
