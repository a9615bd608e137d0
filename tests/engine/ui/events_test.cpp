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
    log->push_back(gameObject().name() + ":" + what + ":" + std::to_string(e.pointerId));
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

}  // namespace
}  // namespace engine::ui
