#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::UiScene;

/// Writes "<object>:<event>:<pointer id>" for each event it gets.
class PressRecorder : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void rec(const char* what, PointerEventData& e) {
    log->push_back(std::string(gameObject().name()) + ":" + what + ":" + std::to_string(e.pointerId));
  }
  void onPointerDown(PointerEventData& e) override { rec("down", e); }
  void onPointerUp(PointerEventData& e) override { rec("up", e); }
  void onPointerClick(PointerEventData& e) override { rec("click", e); }
};

class DragRecorder : public PressRecorder,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
 public:
  void onInitializePotentialDrag(PointerEventData& e) override { rec("initDrag", e); }
  void onBeginDrag(PointerEventData& e) override { rec("beginDrag", e); }
  void onDrag(PointerEventData& e) override { rec("drag", e); }
  void onEndDrag(PointerEventData& e) override { rec("endDrag", e); }
};

/// Writes "<object>:enter|exit:<pointer id>" for each hover event it gets.
class HoverRecorder : public Component, public PointerEnterHandler, public PointerExitHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void rec(const char* what, PointerEventData& e) {
    log->push_back(std::string(gameObject().name()) + ":" + what + ":" + std::to_string(e.pointerId));
  }
  void onPointerEnter(PointerEventData& e) override { rec("enter", e); }
  void onPointerExit(PointerEventData& e) override { rec("exit", e); }
};

struct Nested : ::testing::Test {
  UiScene s;
  std::vector<std::string> log;
  void SetUp() override {
    // panel (drag handler) 400 x 400 at the centre; button (press handler) 100 x 100 inside it.
    RectTransform* panel = s.rect("panel", nullptr);
    panel->setSizeDelta({400, 400});
    panel->gameObject().addComponent<Image>();
    panel->gameObject().addComponent<DragRecorder>()->log = &log;
    RectTransform* button = s.rect("button", &panel->gameObject());
    button->setSizeDelta({100, 100});
    button->gameObject().addComponent<Image>();
    button->gameObject().addComponent<PressRecorder>()->log = &log;
    RectTransform* cover = s.rect("cover", nullptr);  // drawn later, off to the side
    cover->setSizeDelta({50, 50});
    cover->setAnchoredPosition({150, 150});
    cover->gameObject().addComponent<Image>();
    cover->gameObject().addComponent<PressRecorder>()->log = &log;
  }
  void frame() { s.driver.runFrame(); }
};

TEST_F(Nested, TapGoesToTheNearestPressHandlerAndClicks) {
  s.world.input().fingerDown(4, {400, 300});
  frame();
  s.world.input().fingerUp(4, {400, 300});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"button:down:4", "panel:initDrag:4", "button:up:4", "button:click:4"}));
}

TEST_F(Nested, DragPassesToTheParentAndCancelsThePressedButton) {
  s.world.input().fingerDown(0, {400, 300});
  frame();
  s.world.input().fingerMove(0, {405, 300});  // below the drag threshold
  frame();
  s.world.input().fingerMove(0, {430, 300});
  frame();
  s.world.input().fingerMove(0, {450, 300});
  frame();
  s.world.input().fingerUp(0, {450, 300});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"button:down:0", "panel:initDrag:0", "panel:beginDrag:0", "button:up:0",
                                           "panel:drag:0", "panel:drag:0", "panel:endDrag:0"}));
}

TEST_F(Nested, TheTopmostGraphicTakesThePointer) {
  s.world.input().fingerDown(1, {550, 450});  // inside the panel and inside the later-drawn cover
  frame();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "cover:down:1");
}

TEST_F(Nested, MouseButtonsArePointersMinusOneToMinusThree) {
  s.world.input().mouseDown(1, {400, 300});
  frame();
  s.world.input().mouseUp(1, {400, 300});
  frame();
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log.front(), "button:down:-2");
}

TEST_F(Nested, ACanvasGroupThatDoesNotBlockRaycastsLetsPointersThrough) {
  auto* panel = s.canvasGo->findChild("panel");
  panel->findChild("button")->addComponent<CanvasGroup>()->blocksRaycasts = false;
  auto hits = UiSystem::ensure(s.world).raycastAll({400, 300});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject.get(), panel);
}

// Which groups hide what, case by case: the group's place, its switch, a group that ignores its
// parents' groups (only the groups before it on its object count) and a disabled group.
TEST_F(Nested, RaycastsFollowTheGroupsOnTheWayDown) {
  GameObject* panel = s.canvasGo->findChild("panel");
  GameObject* button = panel->findChild("button");
  struct Group {
    GameObject* on;
    bool blocks, ignoreParents, enabled;
  };
  struct Case {
    const char* what;
    std::vector<Group> groups;
    GameObject* top;  // the first hit at the button's centre; null for none
  };
  const Case cases[] = {
      {"no group", {}, button},
      {"the panel's", {{panel, false, false, true}}, nullptr},
      {"the canvas's", {{s.canvasGo, false, false, true}}, nullptr},
      {"the button's", {{button, false, false, true}}, panel},
      {"a passing group under a hiding one", {{panel, false, false, true}, {button, true, true, true}}, nullptr},
      {"a hiding group after one that ignores its parents",
       {{button, true, true, true}, {button, false, false, true}},
       button},
      {"a disabled group", {{panel, false, false, false}}, button},
  };
  for (const Case& c : cases) {
    std::vector<Handle<Component>> made;
    for (const Group& g : c.groups) {
      auto* grp = g.on->addComponent<CanvasGroup>();
      grp->blocksRaycasts = g.blocks;
      grp->ignoreParentGroups = g.ignoreParents;
      grp->setEnabled(g.enabled);
      made.emplace_back(grp);
    }
    auto hits = UiSystem::ensure(s.world).raycastAll({400, 300});
    EXPECT_EQ(hits.empty() ? nullptr : hits.front().gameObject.get(), c.top) << c.what;
    for (auto& h : made)
      if (Component* grp = h.get()) s.world.destroyImmediate(grp);
  }
}

TEST(Execute, CallsEveryHandlerOfTheKindOnTheObject) {
  UiScene s;
  std::vector<std::string> log;
  RectTransform* r = s.rect("twice", nullptr);
  r->gameObject().addComponent<PressRecorder>()->log = &log;
  r->gameObject().addComponent<PressRecorder>()->log = &log;
  PointerEventData e;
  e.pointerId = 7;
  EXPECT_TRUE(execute<PointerDownHandler>(&r->gameObject(), e));
  EXPECT_EQ(log, (std::vector<std::string>{"twice:down:7", "twice:down:7"}));
  EXPECT_FALSE(execute<DragHandler>(&r->gameObject(), e));
}

// A press goes to the topmost graphic of the highest canvas with one under the finger: a higher
// canvas with nothing there lets the press through to the canvases below.
TEST_F(Nested, APressGoesToTheHighestCanvasWithAGraphicUnderTheFinger) {
  GameObject* overGo = s.world.createObject("over");
  overGo->addComponent<RectTransform>();
  overGo->addComponent<Canvas>()->sortingOrder = 3;
  overGo->addComponent<CanvasScaler>()->uiScaleMode = ScaleMode::ConstantPixelSize;
  RectTransform* badge = s.rect("badge", overGo);
  badge->setSizeDelta({60, 60});
  badge->setAnchoredPosition({-150, -150});
  badge->gameObject().addComponent<Image>();
  badge->gameObject().addComponent<PressRecorder>()->log = &log;
  struct Case {
    glm::vec2 at;
    const char* pressed;
  };
  const Case cases[] = {
      {{250, 150}, "badge:down:2"},   // the higher canvas's badge over the panel's corner
      {{400, 300}, "button:down:2"},  // nothing of the higher canvas there
      {{550, 450}, "cover:down:2"},
  };
  for (const Case& c : cases) {
    log.clear();
    s.world.input().fingerDown(2, c.at);
    frame();
    s.world.input().fingerUp(2, c.at);
    frame();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), c.pressed);
  }
}

// A pointer's state lives from its press to its end: whichever way it ends (up, cancel, or gone
// because the fingers took over from the mouse or the mouse went away), the id is forgotten, its
// hover chain exited, and the next press with that id starts clean (no drag, no old press, a fresh
// hover chain).
TEST_F(Nested, APointerIdIsForgottenWhenItEndsAndItsNextPressStartsClean) {
  GameObject* button = s.canvasGo->findChild("panel")->findChild("button");
  button->addComponent<HoverRecorder>()->log = &log;
  GameObject* cover = s.canvasGo->findChild("cover");
  Input& in = s.world.input();
  UiSystem& ui = UiSystem::ensure(s.world);
  enum class End { Up, Cancel, FingerTakesOver, MouseUnplugged };
  struct Case {
    const char* what;
    int id;  // a finger id, or a mouse button's pointer id (below 0)
    End end;
  };
  const Case cases[] = {
      {"finger up", 3, End::Up},
      {"finger cancel", 3, End::Cancel},
      {"right button up", mousePointerId(1), End::Up},
      {"left button gone under a finger", mousePointerId(0), End::FingerTakesOver},
      {"middle button gone with the mouse", mousePointerId(2), End::MouseUnplugged},
  };
  for (const Case& c : cases) {
    const bool mouse = c.id < 0;
    const int b = mouse ? mouseButtonOfPointer(c.id) : 0;
    auto press = [&](glm::vec2 at) { mouse ? in.mouseDown(b, at) : in.fingerDown(c.id, at); };
    auto move = [&](glm::vec2 at) { mouse ? in.mouseMove(at) : in.fingerMove(c.id, at); };
    auto up = [&](glm::vec2 at) { mouse ? in.mouseUp(b, at) : in.fingerUp(c.id, at); };
    log.clear();
    press({400, 300});  // on the button, in the panel that drags
    frame();
    move({460, 300});  // past the drag threshold: the panel drags
    frame();
    ASSERT_NE(ui.pointerData(c.id), nullptr) << c.what;
    EXPECT_TRUE(ui.pointerData(c.id)->dragging) << c.what;
    move({400, 300});  // back over the button
    frame();
    switch (c.end) {
      case End::Up: up({400, 300}); break;
      case End::Cancel: in.push({InputEvent::Kind::FingerCancel, c.id, {400, 300}, {}}); break;
      case End::FingerTakesOver: in.fingerDown(9, {700, 100}); break;  // touches: the mouse buttons are no pointers
      case End::MouseUnplugged: in.mousePresent = false; break;
    }
    frame();
    EXPECT_EQ(ui.pointerData(c.id), nullptr) << c.what;
    EXPECT_EQ(ui.pointerCount(), c.end == End::FingerTakesOver ? 1u : 0u) << c.what;
    ASSERT_FALSE(log.empty()) << c.what;
    EXPECT_EQ(log.back(), "button:exit:" + std::to_string(c.id)) << c.what << ": the hover chain is exited";
    // Back to where the next press starts: no finger down, the button held no longer, the mouse
    // hovering nothing.
    if (c.end == End::FingerTakesOver) {
      in.fingerUp(9, {700, 100});
      frame();
    }
    in.mousePresent = true;
    if (mouse && c.end != End::Up) up({400, 300});
    in.mouseMove({10, 10});
    frame();
    log.clear();
    press({550, 450});  // on the cover, away from the panel
    frame();
    const PointerEventData* e = ui.pointerData(c.id);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_FALSE(e->dragging) << c.what;
    EXPECT_EQ(e->pointerDrag.get(), nullptr) << c.what;
    EXPECT_EQ(e->pointerPress.get(), cover) << c.what;
    EXPECT_EQ(e->clickCount, 1) << c.what;
    EXPECT_EQ(e->pointerEnter.get(), cover) << c.what;
    std::vector<GameObject*> hovered;
    for (const auto& h : e->hovered) hovered.push_back(h.get());
    EXPECT_EQ(hovered, (std::vector<GameObject*>{s.canvasGo, cover})) << c.what;
    EXPECT_EQ(log, (std::vector<std::string>{"cover:down:" + std::to_string(c.id)})) << c.what;
    up({550, 450});
    frame();
    EXPECT_EQ(ui.pointerCount(), 0u) << c.what;
    in.mouseMove({10, 10});
    frame();
  }
}

// Fingers come with ids of their own (a phone may count them up through a play): however many
// different ids were pressed, only the pointers down have a state.
TEST_F(Nested, ThePointerTableHoldsOnlyThePointersDown) {
  Input& in = s.world.input();
  UiSystem& ui = UiSystem::ensure(s.world);
  for (int round = 0; round < 50; ++round) {
    const int first = round * 3;  // three fingers at once, new ids each round
    for (int f = first; f < first + 3; ++f) in.fingerDown(f, {400.0f + 5 * float(f - first), 300});
    frame();
    EXPECT_EQ(ui.pointerCount(), 3u) << "round " << round;
    for (int f = first; f < first + 3; ++f) in.fingerUp(f, {400, 300});
    frame();
    EXPECT_EQ(ui.pointerCount(), 0u) << "round " << round;
  }
}

// The mouse hovers without a press; a left click neither exits nor enters what it hovers, and the
// hover goes on after the release until the mouse moves away.
TEST_F(Nested, TheMouseKeepsItsHoverThroughALeftClick) {
  GameObject* button = s.canvasGo->findChild("panel")->findChild("button");
  button->addComponent<HoverRecorder>()->log = &log;
  Input& in = s.world.input();
  in.mouseMove({400, 300});
  frame();
  in.mouseDown(0, {400, 300});
  frame();
  in.mouseUp(0, {400, 300});
  frame();
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"button:enter:-1", "button:down:-1", "panel:initDrag:-1", "button:up:-1",
                                           "button:click:-1"}));
  EXPECT_EQ(UiSystem::ensure(s.world).pointerCount(), 0u);
  log.clear();
  in.mouseMove({700, 100});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"button:exit:-1"}));
}

}  // namespace
}  // namespace engine::ui
