// The mouse's hover over a still mouse: tested again exactly when something a hit reads changed.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::UiScene;

/// Keeps the names of the objects the mouse hovers (enter adds, exit removes).
class HoverSet : public Component, public PointerEnterHandler, public PointerExitHandler {
 public:
  std::set<std::string>* hovered = nullptr;
  void onPointerEnter(PointerEventData&) override { hovered->emplace(gameObject().name()); }
  void onPointerExit(PointerEventData&) override { hovered->erase(std::string(gameObject().name())); }
};

// Canvas 800 x 600: "back" fills it; "holder" (no graphic, 300 x 300 at the centre, with a canvas
// group and a mask) holds "button" (100 x 100 at the centre, with its own canvas group). The
// mouse rests at (430, 330), inside the button, 30 px right of and above its centre.
struct Still {
  UiScene s;
  std::set<std::string> hovered;
  RectTransform* back = nullptr;
  RectTransform* holder = nullptr;
  RectTransform* button = nullptr;
  const glm::vec2 at{430, 330};

  RectTransform* hoverable(const std::string& name, GameObject* parent, glm::vec2 size, bool stretch = false) {
    RectTransform* rt = s.rect(name, parent, stretch);
    if (!stretch) rt->setSizeDelta(size);
    rt->gameObject().addComponent<Image>();
    rt->gameObject().addComponent<HoverSet>()->hovered = &hovered;
    return rt;
  }
  Still() {
    back = hoverable("back", nullptr, {}, true);
    holder = s.rect("holder", nullptr);
    holder->setSizeDelta({300, 300});
    holder->gameObject().addComponent<CanvasGroup>();
    holder->gameObject().addComponent<RectMask2D>();
    button = hoverable("button", &holder->gameObject(), {100, 100});
    button->gameObject().addComponent<CanvasGroup>();
    s.world.input().mouseMove(at);
    frame();
  }
  void frame() { s.driver.runFrame(); }
  UiSystem& ui() { return UiSystem::ensure(s.world); }
  std::string topNow() {
    std::vector<RaycastResult> hits = ui().raycastAll(at);
    return hits.empty() ? std::string("nothing") : std::string(hits.front().gameObject->name());
  }
};

struct StillMouse : ::testing::Test, Still {};

TEST(StillMouseOverAChangedTree, EachChangeUnderTheMouseIsTestedAgainAndFindsTheNewTarget) {
  struct Case {
    const char* change;
    std::function<void(Still&)> apply;
    std::set<std::string> hoveredAfter;
    std::string top;  // what a fresh raycast finds there
  };
  const std::vector<Case> cases = {
      {"the button moves away", [](Still& t) { t.button->setAnchoredPosition({120, 0}); }, {"back"}, "back"},
      {"the button shrinks", [](Still& t) { t.button->setSizeDelta({40, 40}); }, {"back"}, "back"},
      {"the button's pivot moves", [](Still& t) { t.button->setPivot({1, 1}); }, {"back"}, "back"},
      {"the button's anchors move", [](Still& t) { t.button->setAnchors({0, 0}, {0, 0}); }, {"back"}, "back"},
      {"its parent moves", [](Still& t) { t.holder->transform().setLocalPosition({-40, 0, 0}); }, {"back"}, "back"},
      {"its parent is scaled down", [](Still& t) { t.holder->transform().setLocalScale({0.5f, 0.5f, 1}); },
       {"back"}, "back"},
      // (An inactive or destroyed object's handlers hear no exit: its name stays in the set.)
      {"the button is deactivated", [](Still& t) { t.button->gameObject().setActive(false); }, {"back", "button"},
       "back"},
      {"its image is disabled", [](Still& t) { t.button->gameObject().getComponent<Image>()->setEnabled(false); },
       {"back"}, "back"},
      {"its image no longer catches pointers",
       [](Still& t) { t.button->gameObject().getComponent<Image>()->raycastTarget = false; }, {"back"}, "back"},
      {"its group stops blocking",
       [](Still& t) { t.button->gameObject().getComponent<CanvasGroup>()->blocksRaycasts = false; }, {"back"}, "back"},
      {"the holder's group stops blocking",
       [](Still& t) { t.holder->gameObject().getComponent<CanvasGroup>()->blocksRaycasts = false; }, {"back"}, "back"},
      {"the holder's mask shrinks away from the mouse", [](Still& t) { t.holder->setSizeDelta({40, 40}); },
       {"back"}, "back"},
      {"the button is destroyed", [](Still& t) { t.s.world.destroy(&t.button->gameObject()); }, {"back", "button"},
       "back"},
      {"the button moves to a parent elsewhere",
       [](Still& t) {
         RectTransform* side = t.s.rect("side", nullptr);
         side->setAnchoredPosition({-300, -200});
         t.button->gameObject().setParent(&side->gameObject(), false);
       },
       {"back"}, "back"},
      {"a cover is made over it", [](Still& t) { t.hoverable("cover", nullptr, {200, 200}); }, {"cover"}, "cover"},
      {"a child is made inside it",
       [](Still& t) { t.hoverable("child", &t.button->gameObject(), {100, 100}); }, {"button", "child"}, "child"},
      {"a sibling under it is put last",
       [](Still& t) {
         RectTransform* under = t.hoverable("under", nullptr, {200, 200});
         under->gameObject().setAsFirstSibling();
         t.frame();  // (still under the back: the hover stays on the button)
         under->gameObject().setAsLastSibling();
       },
       {"under"}, "under"},
      {"a canvas below is put on top",
       [](Still& t) {
         GameObject* other = t.s.world.createObject("Other Canvas");
         other->addComponent<RectTransform>();
         Canvas* c = other->addComponent<Canvas>();
         c->sortingOrder = -1;
         RectTransform* rt = t.s.world.createObject("over", other)->addComponent<RectTransform>();
         rt->setSizeDelta({200, 200});
         rt->gameObject().addComponent<Image>();
         rt->gameObject().addComponent<HoverSet>()->hovered = &t.hovered;
         t.frame();  // (below: the hover stays on the button)
         c->sortingOrder = 1;
       },
       {"over"}, "over"},
      {"an inactive child inside it wakes",
       [](Still& t) {
         RectTransform* child = t.hoverable("sleeper", &t.button->gameObject(), {100, 100});
         child->gameObject().setActive(false);
         t.frame();
         child->gameObject().setActive(true);
       },
       {"button", "sleeper"}, "sleeper"},
  };
  for (const Case& c : cases) {
    Still t;
    ASSERT_EQ(t.hovered, (std::set<std::string>{"button"})) << c.change;
    const uint64_t version = t.ui().hitVersion();
    c.apply(t);
    t.frame();
    EXPECT_EQ(t.hovered, c.hoveredAfter) << c.change;
    EXPECT_EQ(t.topNow(), c.top) << c.change;
    EXPECT_GT(t.ui().hitVersion(), version) << c.change;
  }
}

TEST_F(StillMouse, AStillMouseOverAStillTreeWalksNothing) {
  frame();
  const uint64_t walks = ui().canvasWalks();
  const uint64_t version = ui().hitVersion();
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(ui().canvasWalks(), walks);
  EXPECT_EQ(ui().hitVersion(), version);
  EXPECT_EQ(hovered, (std::set<std::string>{"button"}));
  // Things that change nothing a hit reads: a colour, the same position written again, a move of
  // an object outside every canvas.
  button->gameObject().getComponent<Image>()->color = Color{1, 0, 0, 1};
  button->setAnchoredPosition(button->anchoredPosition());
  s.world.createObject("Elsewhere")->transform().setLocalPosition({5, 5, 5});
  frame();
  EXPECT_EQ(ui().canvasWalks(), walks);
  // The mouse moves: one walk of the one canvas, then still again.
  s.world.input().mouseMove(at + glm::vec2(1, 0));
  frame();
  EXPECT_EQ(ui().canvasWalks(), walks + 1);
  frame();
  EXPECT_EQ(ui().canvasWalks(), walks + 1);
}

TEST_F(StillMouse, AChangeUnderOneCanvasWalksThatCanvasAlone) {
  // A canvas on top with a moving picture away from the mouse: each move walks the top canvas
  // again, and the canvas below, whose tree is still, is not walked.
  GameObject* other = s.world.createObject("Top Canvas");
  other->addComponent<RectTransform>();
  other->addComponent<Canvas>()->sortingOrder = 5;
  RectTransform* mover = s.world.createObject("mover", other)->addComponent<RectTransform>();
  mover->setSizeDelta({20, 20});
  mover->gameObject().addComponent<Image>();
  frame();
  frame();
  const uint64_t walks = ui().canvasWalks();
  for (int i = 1; i <= 5; ++i) {
    mover->setAnchoredPosition({-300 + float(i), -200});
    frame();
    EXPECT_EQ(ui().canvasWalks(), walks + uint64_t(i)) << i;
  }
  EXPECT_EQ(hovered, (std::set<std::string>{"button"}));
  // The mover comes under the mouse: found at once.
  mover->setAnchoredPosition(at - glm::vec2(400, 300));
  frame();
  EXPECT_TRUE(hovered.empty());
  EXPECT_EQ(topNow(), "mover");
}

}  // namespace
}  // namespace engine::ui
