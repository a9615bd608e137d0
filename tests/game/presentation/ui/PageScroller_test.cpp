/*
 * Drives a horizontal pager with made-up pointer events and checks which page becomes current, how
 * often a change is reported and where the pages come to rest. One fixture serves both scrollers:
 * the plain one is tested on release, the game one on the conditions that let a drag move
 * anything. A page is as wide as the screen, 1000 pixels, so ten pixels of drag are one percent.
 * The current page is decided at the release itself, and the glide that follows only brings it
 * into place.
 */
#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/PageScroller.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

// A 1000 x 500 overlay screen; the pager fills it; three pages of screen size side by side.
template <class Scroller>
struct Pager {
  // Declared ahead of the world, so it is destroyed after it.
  CoreClassWide classWide;
  engine::World world;
  engine::FixedStepDriver driver{world};
  Scroller* pager = nullptr;
  std::vector<RectTransform*> pages;
  int changes = 0;

  explicit Pager(int defaultPage) {
    classWide.setTimeWorld(&world);
    world.screenWidth = 1000;
    world.screenHeight = 500;
    engine::ui::UiSystem::ensure(world);
    auto* canvasGo = world.createObject("Canvas");
    canvasGo->addComponent<RectTransform>();
    canvasGo->addComponent<engine::ui::Canvas>();
    engine::ui::UiSystem::ensure(world).refreshCanvases();
    // Stays inactive until the pager has its content, default page and listener, because the pager
    // starts up on activation.
    auto* viewGo = world.createObject("view", canvasGo, false);
    auto* view = viewGo->addComponent<RectTransform>();
    view->setAnchors({0, 0}, {1, 1});
    view->setSizeDelta({0, 0});
    auto* content = world.createObject("content", viewGo)->addComponent<RectTransform>();
    for (int i = 0; i < 3; ++i) {
      auto* p = world.createObject("page" + std::to_string(i), &content->gameObject())->addComponent<RectTransform>();
      p->setSizeDelta({1000, 500});
      p->setAnchoredPosition({1000.0f * i, 0});
      pages.push_back(p);
    }
    pager = viewGo->addComponent<Scroller>();
    pager->_contentObject = content;
    pager->_defaultPage = pages[static_cast<size_t>(defaultPage)];
    // Subscribed before the start-up, so a report of the default page would be counted as well.
    // The rows that expect no change therefore also show that starting up reports nothing.
    pager->_onNew_currPageAccquired += engine::Delegate<void(RectTransform*, RectTransform*)>::lambda(
        nullptr, [this](RectTransform*, RectTransform*) { ++changes; });
    viewGo->setActive(true);
    driver.runFrames(3);
  }

  void drag(float dx) {
    engine::ui::PointerEventData e;
    e.pointerId = 0;
    e.position = {500 + dx, 250};
    e.delta = {dx, 7};  // the cross-axis part is ignored
    pager->onDrag(e);
  }
};

struct Release {
  int defaultPage;
  float dx;
  int expectedPage;
  int expectedChanges;
};

class ReleaseDisplacement : public ::testing::TestWithParam<Release> {};

// The page index is read straight after the release and the position only after the glide, since
// the two settle at different times. An x of 500 is the middle of the screen.
TEST_P(ReleaseDisplacement, DecidesTheCurrentPage) {
  Release r = GetParam();
  Pager<PageScroller> p(r.defaultPage);
  engine::ui::PointerEventData down;
  p.pager->onPointerDown(down);
  // A displacement of 0 sends no drag event, which makes it a plain press and release.
  if (r.dx != 0) p.drag(r.dx);
  p.pager->OnTouchHelper_TouchEnded_Somewhere(nullptr);
  EXPECT_EQ(p.pager->currPage_ix(), r.expectedPage);
  EXPECT_EQ(p.changes, r.expectedChanges);
  p.driver.runFor(2.1);  // the glide ends within its duration
  EXPECT_NEAR(p.pages[static_cast<size_t>(r.expectedPage)]->transform().position().x, 500, 1e-2);
}

// The step happens somewhere between 4% and 6% of the width, and a negative drag leads to the next
// page. After -600 the page has already changed under the finger, so the release must not step
// again and one change is reported. At either end there is no further page, so the pager returns.
INSTANTIATE_TEST_SUITE_P(Table, ReleaseDisplacement,
                         ::testing::Values(Release{1, 0, 1, 0},       // a press without movement
                                           Release{1, -40, 1, 0},     // 4% snaps back
                                           Release{1, -60, 2, 1},     // 6% steps on
                                           Release{1, 60, 0, 1},      // 6% the other way
                                           Release{1, -600, 2, 1},    // the page changed during the drag
                                           Release{0, 300, 0, 0},     // the first page dragged right
                                           Release{2, -300, 2, 0}));  // the last page dragged onward

// One row per condition. Movement needs a paused game and at least two fingers, and a lock, a
// forced move or loading each blocks it alone.
struct Gate {
  bool paused, locked, forced, loading;
  int fingers;
  bool moves;
};

class TwoFingerDrag : public ::testing::TestWithParam<Gate> {};

TEST_P(TwoFingerDrag, MovesThePagesOnlyWhenAllowed) {
  Gate g = GetParam();
  Pager<Game_PageScroller> p(1);
  if (g.paused) Core::PauseGame(true);
  if (g.locked) p.pager->_lock.Lock(&p.world);
  // The target is the page already shown, so the block comes from the forced move itself and not
  // from a different position.
  if (g.forced) p.pager->Force_GoToPage(p.pages[1]);
  Game_PageScroller::STATIC_isLoading_dontScroll = g.loading;
  // Fingers are counted by the screen-wide touch call, apart from the drag event, which carries a
  // single pointer.
  for (int i = 0; i < g.fingers; ++i) p.pager->OnTouchDwn_AnywhereOnScreen(nullptr);
  float before = p.pages[1]->transform().position().x;
  p.drag(-100);
  float after = p.pages[1]->transform().position().x;
  EXPECT_EQ(after != before, g.moves);
  // The flag is static and shared by all scrollers, so leaving it set would block the rows and
  // tests that run later.
  Game_PageScroller::STATIC_isLoading_dontScroll = false;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoFingerDrag,
    ::testing::Values(Gate{true, false, false, false, 2, true}, Gate{true, false, false, false, 1, false},
                      Gate{false, false, false, false, 2, false}, Gate{true, true, false, false, 2, false},
                      Gate{true, false, true, false, 2, false}, Gate{true, false, false, true, 2, false},
                      Gate{true, false, false, false, 3, true}));

// A lift can arrive without its press having been seen. A count of -1 would then make two real
// fingers look like one and block the drag.
TEST(Game_PageScroller, FingerCountNeverFallsBelowZero) {
  Pager<Game_PageScroller> p(1);
  p.pager->OnTouchUp_AnywhereOnScreen(nullptr);
  EXPECT_EQ(p.pager->_curr_numTouches, 0);
}

}  // namespace
}  // namespace hw
