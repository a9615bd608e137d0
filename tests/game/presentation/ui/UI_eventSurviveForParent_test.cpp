/*
 * Checks how pointer events are passed on, swallowed or turned into callbacks by the UI
 * components. Most tests call the handler methods directly with a PointerEventData, so neither a
 * raycast nor a frame is needed to deliver the event. What ran is often written to a list of
 * strings, which lets a single comparison check the receivers, their order and the absence of
 * extra calls. The last test goes the other way and raycasts through the UI system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "game/presentation/ui/UI_eventSurviveForParent.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::PointerEventData;
using engine::ui::RectTransform;

/// Records every pointer event it gets under its name.
class Recorder : public engine::Component,
                 public engine::ui::PointerDownHandler,
                 public engine::ui::PointerUpHandler,
                 public engine::ui::InitializePotentialDragHandler,
                 public engine::ui::BeginDragHandler,
                 public engine::ui::DragHandler,
                 public engine::ui::EndDragHandler {
 public:
  // Borrowed from the test and used without a null check, so it must be set before the first event
  // arrives; Chain::rec does this.
  std::vector<std::string>* log = nullptr;
  std::string name;
  void onPointerDown(PointerEventData&) override { log->push_back(name + ".down"); }
  void onPointerUp(PointerEventData&) override { log->push_back(name + ".up"); }
  void onInitializePotentialDrag(PointerEventData&) override { log->push_back(name + ".init"); }
  void onBeginDrag(PointerEventData&) override { log->push_back(name + ".begin"); }
  void onDrag(PointerEventData&) override { log->push_back(name + ".drag"); }
  void onEndDrag(PointerEventData&) override { log->push_back(name + ".end"); }
};

// Three nested rectangles, top over mid over leaf, with the component under test on the leaf.
// Tests add recorders to the ancestors and send events to the leaf, so each log entry is an event
// that was passed upward.
struct Chain {
  testing::KitScene s;
  std::vector<std::string> log;
  engine::GameObject *top = nullptr, *mid = nullptr, *leaf = nullptr;
  UI_eventSurviveForParent* pass = nullptr;
  Chain() {
    top = &s.rect("top")->gameObject();
    mid = &s.rect("mid", top)->gameObject();
    leaf = &s.rect("leaf", mid)->gameObject();
    pass = leaf->addComponent<UI_eventSurviveForParent>();
  }
  // May be called more than once for the same object; the name then tells its recorders apart in
  // the log.
  Recorder* rec(engine::GameObject* go, std::string name) {
    auto* r = go->addComponent<Recorder>();
    r->log = &log;
    r->name = std::move(name);
    return r;
  }
};

TEST(UIEventSurviveForParent, WithDragsBlockedPressesReachTheNearestAncestorAndDragsStop) {
  Chain c;
  c.rec(c.top, "top");
  c.rec(c.mid, "mid.a");
  c.rec(c.mid, "mid.b");
  // Only the drag flag is cleared. The presses still go through on the other flags' defaults,
  // which is also why isBlockingAll is false at the end.
  c.pass->_propagate_Drag = false;
  PointerEventData e;
  c.pass->onPointerDown(e);
  c.pass->onDrag(e);
  c.pass->onPointerUp(e);
  EXPECT_EQ(c.log, (std::vector<std::string>{"mid.a.down", "mid.b.down", "mid.a.up", "mid.b.up"}))
      << "both handlers of the nearest ancestor, nothing further up, no drag";
  EXPECT_FALSE(c.pass->isBlockingAll());
}

TEST(UIEventSurviveForParent, BeginDragPassesTheInitialiseThenTheBeginAndBlacklistedHandlersAreSkipped) {
  Chain c;
  c.rec(c.top, "top");
  Recorder* skipped = c.rec(c.mid, "mid");
  // The blacklisted recorder is the only handler on mid, so mid no longer ends the walk and the
  // events go on to top.
  c.pass->_blacklisted_Components_IN_PARENTS = {engine::Handle<engine::Component>(skipped)};
  PointerEventData e;
  c.pass->onBeginDrag(e);
  // One onBeginDrag on the leaf gives the ancestor two calls, with the initialise step first.
  EXPECT_EQ(c.log, (std::vector<std::string>{"top.init", "top.begin"}));
}

TEST(UIEventSurviveForParent, TheWalkStopsAtTheNearestAncestorWithHandlersEvenDisabledOrInactiveOnes) {
  Chain c;
  c.rec(c.top, "top");
  Recorder* off = c.rec(c.mid, "mid");
  off->setEnabled(false);
  PointerEventData e;
  c.pass->onPointerDown(e);
  EXPECT_EQ(c.log, (std::vector<std::string>{"mid.down"})) << "a disabled handler still ends the walk at its ancestor";
  c.log.clear();
  off->setEnabled(true);
  // Deactivating mid also makes the leaf below it inactive in the hierarchy, but the direct call
  // still reaches mid's handler.
  c.mid->setActive(false);
  c.pass->onPointerUp(e);
  EXPECT_EQ(c.log, (std::vector<std::string>{"mid.up"}));
}

TEST(UIEventSurviveForParent, WithEveryFlagClearItSwallowsEverything) {
  Chain c;
  c.rec(c.mid, "mid");
  // isBlockingAll needs all five flags clear; the earlier test clears just one and gets false.
  c.pass->_propagate_Drag = c.pass->_propagate_BeginDrag = c.pass->_propagate_EndDrag = false;
  c.pass->_propagate_PointerDown = c.pass->_propagate_PointerUp = false;
  EXPECT_TRUE(c.pass->isBlockingAll());
  PointerEventData e;
  c.pass->onPointerDown(e);
  c.pass->onBeginDrag(e);
  c.pass->onDrag(e);
  c.pass->onEndDrag(e);
  c.pass->onPointerUp(e);
  EXPECT_TRUE(c.log.empty());
}

TEST(ClickawayPanel, ACallbackRegisteredWhileFiringIsDroppedAndThePanelEndsHidden) {
  testing::KitScene s;
  auto* go = s.world.createObject("panel", s.canvasGo, false);
  go->addComponent<RectTransform>();
  auto* panel = go->addComponent<Clickaway_panel_OnPtrDown>();
  std::vector<std::string> log;
  ZeroArgFunctionPointer::DelegateType second =
      ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&log] { log.push_back("second"); });
  // Captures by reference, which is fine here because the press that runs it happens while the
  // test's locals are alive. It hides the panel and registers again in the middle of firing, so
  // the test covers both a changed active state and a changed callback list.
  ZeroArgFunctionPointer::DelegateType first = ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&] {
    log.push_back("first");
    go->setActive(false);  // a callback that hides the panel does not stop the others
    panel->Enable_and_RegisterSingleCallback(
        ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&log] { log.push_back("late"); }));
  });
  panel->Enable_and_RegisterSingleCallback(first);
  EXPECT_TRUE(go->activeSelf()) << "registering shows the panel";
  // Adds to the first registration and does not replace it: one press runs both callbacks, in the
  // order they were registered.
  panel->Enable_and_RegisterSingleCallback(second);
  PointerEventData e;
  panel->onPointerDown(e);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  // Registering shows the panel, and the late registration did so during the press, so the hiding
  // has to come after the callbacks have run.
  EXPECT_FALSE(go->activeSelf());
  panel->onPointerDown(e);
  EXPECT_EQ(log.size(), 2u) << "every callback was dropped, the late one too";
}

TEST(ClickawayPanelOnPtrUp, ReleasesCallTheCallbacksOnceAndHide) {
  testing::KitScene s;
  auto* go = s.world.createObject("panel", s.canvasGo, false);
  go->addComponent<RectTransform>();
  auto* panel = go->addComponent<Clickaway_panel_OnPtrUp>();
  int calls = 0;
  auto cb = ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&calls] { ++calls; });
  panel->Register_for_SingleCallback_andAutoRemove(cb);
  // If equal callbacks were added up, calls would be 2 after the release.
  panel->Register_for_SingleCallback_andAutoRemove(cb);  // an equal callback replaces the first
  PointerEventData e;
  panel->onPointerUp(e);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(go->activeSelf());
}

TEST(RemoteUIButton, ItsTwoSpritesAreAuthoredFieldsAndSurviveACopy) {
  registerPresentationUiTypes();
  testing::KitScene s;
  auto* go = &s.rect("button")->gameObject();
  auto* b = go->addComponent<RemoteUIButton>();
  // Just the sprite names are set, so the test is about the two fields being carried to the copy
  // and needs no loaded pictures.
  b->_onPressedSprite.name = "button_down";
  b->_onUnpressedSprite.name = "button_up";
  engine::GameObject* copy = engine::content::instantiateCopy(s.world, go);
  ASSERT_NE(copy, nullptr);
  auto* cb = copy->getComponent<RemoteUIButton>();
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->_onPressedSprite.name, "button_down");
  EXPECT_EQ(cb->_onUnpressedSprite.name, "button_up");
}

TEST(RemoteUIButton, WithoutSpritesOnlyCallsItsCallbacksAndHeldRunsEveryFrameWhilePressed) {
  testing::KitScene s;
  auto* go = &s.rect("button")->gameObject();
  auto* img = go->addComponent<engine::ui::Image>();
  auto* b = go->addComponent<RemoteUIButton>();
  b->_toAlter_whenButtonInteracted = img;
  std::vector<std::string> log;
  b->_OnPointerDown_delegate +=
      OneArgFunctionPointer::DelegateType::lambda(nullptr, [&log](engine::Object*) { log.push_back("down"); });
  b->_onPointerUp_delegate +=
      OneArgFunctionPointer::DelegateType::lambda(nullptr, [&log](engine::Object*) { log.push_back("up"); });
  b->_onPointerHeld_delegate +=
      ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&log] { log.push_back("held"); });
  // Frames are run before the press, during it and after the release. The log has exactly two
  // "held" entries, one for each frame in between, so holding neither starts early nor outlasts
  // the release.
  s.driver.runFrames(2);
  PointerEventData e;
  b->onPointerDown(e);
  EXPECT_TRUE(b->isPressed);
  s.driver.runFrames(2);
  b->onPointerUp(e);
  s.driver.runFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "held", "held", "up"}));
  EXPECT_EQ(img->sprite(), nullptr) << "no sprites: the image is left alone";
}

// One row of the routing table: the axes the inner scroll rect may move on, the pointer's movement
// when the drag begins, and whether the outer rect should get the drag.
struct RouteCase {
  bool horizontal, vertical;
  glm::vec2 firstMove;
  bool routed;
};
class ScrollRectExRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ScrollRectExRouting, DecidesOncePerDragWhetherTheParentsTakeIt) {
  auto c = GetParam();
  testing::KitScene s;
  std::vector<std::string> log;
  auto* outerGo = &s.rect("outer", nullptr, {400, 400})->gameObject();
  auto* outer = outerGo->addComponent<ScrollRectEx>();
  // The outer content is wider than its view (1200 in 400) and the inner content is taller than
  // its view (900 in 300), so the two have room to scroll along different axes.
  outer->content = s.rect("outer content", outerGo, {1200, 400});
  auto* innerGo = &s.rect("inner", outerGo, {300, 300})->gameObject();
  auto* inner = innerGo->addComponent<ScrollRectEx>();
  inner->content = s.rect("inner content", innerGo, {300, 900});
  inner->horizontal = c.horizontal;
  inner->vertical = c.vertical;
  PointerEventData e;
  e.delta = c.firstMove;
  e.position = {200, 200};
  // Position and press position are equal, so the direction of the drag comes from delta alone.
  e.pressPosition = {200, 200};
  inner->onInitializePotentialDrag(e);
  inner->onBeginDrag(e);
  EXPECT_EQ(inner->routeToParent, c.routed);
  EXPECT_EQ(outer->isDragging(), c.routed);
  EXPECT_EQ(inner->isDragging(), !c.routed);
  // In the first row the drag begins with {10, -3} and is routed. Judged afresh, {0, -40} would go
  // to the inner rect, so this step shows that the choice is kept until the drag ends.
  e.delta = {0, -40};  // later the finger moves vertically: the decision holds
  e.position += e.delta;
  inner->onDrag(e);
  EXPECT_EQ(inner->routeToParent, c.routed);
  inner->onEndDrag(e);
  // Ending the drag clears the flag, so the next drag makes its own choice.
  EXPECT_FALSE(inner->routeToParent);
  EXPECT_FALSE(outer->isDragging());
  EXPECT_FALSE(inner->isDragging());
}
// Routing needs the larger part of the movement to lie on an axis the inner rect cannot scroll.
// {2, 9} on a horizontal-only rect has 9 over 2 on the blocked axis and is routed, while {10, -3}
// stays when both axes are allowed.
INSTANTIATE_TEST_SUITE_P(Table, ScrollRectExRouting,
                         ::testing::Values(RouteCase{false, true, {10, -3}, true},   // mostly sideways: parents
                                           RouteCase{false, true, {3, -10}, false},  // mostly vertical: itself
                                           RouteCase{false, true, {5, 5}, false},    // a tie is never routed
                                           RouteCase{true, false, {2, 9}, true},
                                           RouteCase{true, true, {10, -3}, false}));

TEST(NonDrawingGraphic, DrawsNothingButCatchesPointers) {
  testing::KitScene s;
  auto* g = s.rect("catcher", nullptr, {100, 100})->gameObject().addComponent<NonDrawingGraphic>();
  engine::ui::UiMesh mesh;
  // The mesh starts with one quad, so an empty result proves that populateMesh clears what was
  // there and does not merely add nothing.
  mesh.addQuad({0, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 1, 1});
  g->populateMesh(mesh);
  EXPECT_TRUE(mesh.quads.empty());
  s.driver.runFrame();
  // On the default 1000 x 500 screen this is the point (500, 250), which the catcher covers.
  auto hits =
      engine::ui::UiSystem::ensure(s.world).raycastAll({s.world.screenWidth / 2.0f, s.world.screenHeight / 2.0f});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().graphic.get(), g);
}

}  // namespace
}  // namespace hw
