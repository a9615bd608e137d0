/*
 * Checks small layout helpers by building a UI scene, setting a helper's public fields and reading
 * back the sizes it wrote. Where a helper does its work on activation, the object is created
 * inactive, filled in and only then switched on, so the first run already sees the test's values.
 * Behaviour spread over time is driven by stepping the scene's frame driver by hand, which keeps
 * run counts and durations repeatable. Expected numbers come from the base sizes set in each test,
 * so changing a base size means working out the expectations again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/layout.h"
#include "game/presentation/ui/CopyLayoutElem_dimensions.h"
#include "game/presentation/ui/IndentFromParentSides_Fitter.h"
#include "game/presentation/ui/KeepLayoutElem_PcntOther.h"
#include "game/presentation/ui/LayoutElem_AspectRatioFitter.h"
#include "game/presentation/ui/LayoutElementRatioKeeper.h"
#include "game/presentation/ui/OptimizedAspectRatioFitter.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::LayoutElement;
using engine::ui::RectTransform;

// Counts its own update runs, which lets the tests compare the real number of calls with the base
// class's own counter.
class CountingWidget : public UI_with_OptimizedUpdates {
 public:
  int runs = 0;

 protected:
  void OnUpdate() override { ++runs; }
};

// One row of the budget table. A positive budget caps the automatic runs, and the first of them
// happens on activation. A budget of zero or less asks for a run every frame instead, with none on
// activation.
struct BudgetCase {
  int budget;
  int runsAfterCreation;   // during initialisation
  int runsAfterTenFrames;  // every-frame steps start once the first frame applied the registration
};
class FrameBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(FrameBudget, RunsExactlyNTimesThenOnlyOnRequest) {
  auto c = GetParam();
  testing::KitScene s;
  auto* go = s.world.createObject("w", s.canvasGo, false);
  auto* w = go->addComponent<CountingWidget>();
  // Must be set before activation, because activation already picks the mode and, with a positive
  // budget, spends the first run.
  w->_stopUpdates_afterNumFrames = c.budget;
  go->setActive(true);
  EXPECT_EQ(w->runs, c.runsAfterCreation);
  // With a budget of 4, one run came from activation and three more follow here, after which the
  // remaining frames add nothing. With a budget of 0, the first of the ten frames only applies the
  // registration, which leaves nine runs.
  s.driver.runFrames(10);
  EXPECT_EQ(w->runs, c.runsAfterTenFrames);
  w->ManuallyUpdate();
  EXPECT_EQ(w->runs, c.runsAfterTenFrames + 1);
  // For budgets of 0 and -3 this expects 0, so every-frame runs stay out of this counter just as
  // manual ones do.
  EXPECT_EQ(w->optimizedUpdatesRan, std::max(0, c.budget)) << "manual runs are not counted";
}
INSTANTIATE_TEST_SUITE_P(Table, FrameBudget,
                         ::testing::Values(BudgetCase{4, 1, 4}, BudgetCase{1, 1, 1}, BudgetCase{0, 0, 9},
                                           BudgetCase{-3, 0, 9}));

// A parent may initialise the widget before its object is active, and the later activation must
// then not initialise it again. A second registration would show as six runs instead of three.
TEST(UIWithOptimizedUpdates, ParentInitFollowedByCreationInitialisesOnceAndDestroyStopsEveryFrameRuns) {
  testing::KitScene s;
  auto* go = s.world.createObject("w", s.canvasGo, false);
  auto* w = go->addComponent<CountingWidget>();
  w->_stopUpdates_afterNumFrames = 0;
  w->InitByParent_DuringStart();
  go->setActive(true);
  s.driver.runFrames(4);  // the first frame applies the registration
  EXPECT_EQ(w->runs, 3) << "registered once, not twice";
  // Ends the every-frame runs while the object itself stays in the scene, so the unchanged count
  // comes from the removed registration and not from a destroyed object.
  w->OnDestroyByParent();
  s.driver.runFrames(3);
  EXPECT_EQ(w->runs, 3);
}

// Destroying a widget that was never activated must leave the shared every-frame registrations
// alone. The second widget is the witness: it still gets its three runs out of four frames.
TEST(UIWithOptimizedUpdates, DestroyingAnUninitialisedWidgetRemovesNothing) {
  testing::KitScene s;
  auto* aGo = s.world.createObject("a", s.canvasGo, false);
  auto* a = aGo->addComponent<CountingWidget>();
  a->_stopUpdates_afterNumFrames = 0;
  aGo->setActive(true);
  auto* never = s.world.createObject("b", s.canvasGo, false)->addComponent<CountingWidget>();
  // The handle can be asked about the object after destruction, when the raw pointer may no longer
  // be followed.
  const engine::Handle<CountingWidget> neverHandle(never);
  s.world.destroy(&never->gameObject());
  EXPECT_FALSE(never->_init_invoked);
  s.driver.runFrames(4);
  EXPECT_EQ(neverHandle.get(), nullptr);
  EXPECT_EQ(a->runs, 3) << "the other widget's every-frame step stays registered";
}

// One row, 100 wide and 40 high, with a layout element and the fitter under test. The constructor
// activates it, so the wanted size is already worked out when a test begins.
struct Rig {
  testing::KitScene s;
  RectTransform* rt = nullptr;
  LayoutElement* le = nullptr;
  LayoutElem_AspectRatioFitter* f = nullptr;
  std::vector<std::string> calls;

  Rig(LayoutElem_AspectRatioFitter::Fitting fit, float aspect) {
    auto* go = s.world.createObject("row", s.canvasGo, false);
    rt = go->addComponent<RectTransform>();
    rt->setSizeDelta({100, 40});
    le = go->addComponent<LayoutElement>();
    // Both minimums start at 30, a value none of the expected results share, so a write by the
    // fitter can be told from an untouched field.
    le->setMinHeight(30);
    le->setMinWidth(30);
    f = go->addComponent<LayoutElem_AspectRatioFitter>();
    f->_alignment = fit;
    f->_aspect = aspect;
    f->_layoutElem = le;
    f->_myRectTransf = rt;
    go->setActive(true);
  }
  // The callback keeps a pointer to this rig, so the rig must stay at its address and outlive any
  // animation that still has to report.
  Callback0 note(std::string what) {
    return Callback0::lambda(nullptr, [this, what] { calls.push_back(what); });
  }
};

// The width of 100 divided by 1.5 is 66.67, and the fraction is dropped rather than rounded,
// giving 66. A zero aspect would divide by zero, so it is treated as 1 and the height equals the
// width.
TEST(LayoutElemAspectRatioFitter, WidthControlsHeightTruncatesTheWantedHeight) {
  Rig r(LayoutElem_AspectRatioFitter::Fitting::widthControlsHeight, 1.5f);
  EXPECT_EQ(r.f->_wantedOtherDimension, 66);
  EXPECT_FLOAT_EQ(r.le->minHeight_, 66);
  Rig zero(LayoutElem_AspectRatioFitter::Fitting::widthControlsHeight, 0);
  EXPECT_EQ(zero.f->_wantedOtherDimension, 100) << "an aspect of 0 counts as 1";
}

// A duration of 0 takes effect within the call, with no frame needed. Under heightControlsWidth
// the driven side is the width, so its minimum goes to 0. Under none no side is driven and both
// minimums stay, yet the callback still runs, so a caller waiting for it is not left hanging.
TEST(LayoutElemAspectRatioFitter, InstantCollapseZeroesTheDrivenMinimumButNotUnderNone) {
  Rig w(LayoutElem_AspectRatioFitter::Fitting::heightControlsWidth, 2);
  w.f->Collapse(false, 0, true, w.note("collapsed"), true);
  EXPECT_FLOAT_EQ(w.le->minWidth_, 0);
  EXPECT_EQ(w.calls, std::vector<std::string>{"collapsed"});

  Rig n(LayoutElem_AspectRatioFitter::Fitting::none, 2);
  float before = n.le->minWidth_, beforeH = n.le->minHeight_;
  n.f->Collapse(false, 0, true, n.note("collapsed"), true);
  EXPECT_FLOAT_EQ(n.le->minWidth_, before);
  EXPECT_FLOAT_EQ(n.le->minHeight_, beforeH);
  EXPECT_EQ(n.calls, std::vector<std::string>{"collapsed"});
}

// Expand and Collapse animate the same minimum, so starting one has to end the other. The order of
// the recorded calls shows that the interrupted expand reports before the collapse gets to finish.
TEST(LayoutElemAspectRatioFitter, ACollapseDuringAnExpandStopsItAndRunsItsCallbackFirstUnlessIgnored) {
  Rig r(LayoutElem_AspectRatioFitter::Fitting::widthControlsHeight, 1);  // wanted 100
  // Starts the animation from 0, so that half of the one-second expand lands near 50 of the wanted
  // 100. The tolerance of 3 leaves room for the size of a frame step.
  r.le->setMinHeight(0);
  r.f->Expand(false, 1.0f, true, r.note("expanded"), true);
  r.s.driver.runFor(0.5);
  float mid = r.le->minHeight_;
  EXPECT_NEAR(mid, 50, 3);
  r.f->Collapse(false, 1.0f, true, r.note("collapsed"), false);
  EXPECT_EQ(r.calls, std::vector<std::string>{"expanded"}) << "the stopped expand reports at once";
  // The coroutine handle must be empty by now; a running expand would keep raising the height
  // against the collapse.
  EXPECT_FALSE(r.f->_expand_crtn);
  r.s.driver.runFor(0.5);
  EXPECT_LT(r.le->minHeight_, mid);
  // Together with the half second before it this makes 1.1 s, just past the collapse's duration of
  // 1 s.
  r.s.driver.runFor(0.6);
  EXPECT_FLOAT_EQ(r.le->minHeight_, 0);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"expanded", "collapsed"}));
}

// With no reference set, the screen of 1000 x 500 is the base. The opposite dimension is asked
// for, so the height is taken from the screen's width; its own dimension would have given 166. The
// minimum width keeps its -1, since only one side is written.
TEST(KeepLayoutElemPcntOther, WithoutAReferenceAndOppositeDimensionUsesTheScreenWidth) {
  testing::KitScene s(1000, 500);
  auto* go = s.world.createObject("e", s.canvasGo, false);
  auto* le = go->addComponent<LayoutElement>();
  auto* k = go->addComponent<KeepLayoutElem_PcntOther>();
  k->_elem = le;
  k->_pcntDimension = 0.333f;
  k->_reference_oppositeDimension = true;
  go->setActive(true);
  EXPECT_FLOAT_EQ(le->minHeight_, 333);  // 0.333 x 1000, truncated
  EXPECT_FLOAT_EQ(le->minWidth_, -1);
}

// The height is 0.25 of the viewport's 200, which is 50. The width share would give 0.5 of 400, or
// 200, but the ignore flag leaves the preferred width at -1.
TEST(LayoutElementRatioKeeper, IgnoringTheWidthSetsOnlyThePreferredHeight) {
  testing::KitScene s;
  RectTransform* vp = s.rect("viewport", nullptr, {400, 200});
  auto* go = s.world.createObject("e", s.canvasGo);
  auto* le = go->addComponent<LayoutElement>();
  auto* k = go->addComponent<LayoutElementRatioKeeper>();
  k->setViewportRect(vp);
  k->_widthHeight_ratio = {0.5f, 0.25f};
  k->_ignoreWidth = true;
  // The object was active from the start, so the keeper's fields were set after it was added; the
  // frames give it the chance to apply them.
  s.driver.runFrames(2);
  EXPECT_EQ(k->_layoutElem.get(), le) << "takes the element of its own object";
  EXPECT_FLOAT_EQ(le->preferredHeight_, 50);
  EXPECT_FLOAT_EQ(le->preferredWidth_, -1);
}

// Preferred sizes of the source land in the minimums of the target. The width ends at 80, not 10,
// because the preferred value wins over the minimum. With the preferred height switched off, the
// height takes the source's minimum of 5. The target's own preferred width is not written.
TEST(CopyLayoutElemDimensions, TheMinimumsEndAsTheSourcesPreferredSizes) {
  testing::KitScene s;
  auto* srcGo = s.world.createObject("src", s.canvasGo);
  srcGo->addComponent<RectTransform>();
  auto* src = srcGo->addComponent<LayoutElement>();
  src->setMinWidth(10);
  src->setPreferredWidth(80);
  src->setMinHeight(5);
  src->setPreferredHeight(30);
  auto* go = s.world.createObject("me", s.canvasGo, false);
  auto* me = go->addComponent<LayoutElement>();
  auto* c = go->addComponent<CopyLayoutElem_dimensions>();
  c->_my_layoutElem = me;
  c->_copyFrom_iLayoutElement = engine::Handle<engine::Component>(src);
  c->_copyPreferredHeight = false;
  go->setActive(true);
  EXPECT_FLOAT_EQ(me->minWidth_, 80);
  EXPECT_FLOAT_EQ(me->minHeight_, 5);
  EXPECT_FLOAT_EQ(me->preferredWidth_, -1);
}

// Four insets with the size and the corner offset they should lead to, inside a parent of 400 x
// 200. The vertical offset is negative because y grows upwards and the child lies below the
// parent's top edge.
struct IndentCase {
  OffsetKind left, right, up, down;
  glm::vec2 size;
  glm::vec2 topLeftFromParentTopLeft;
};
class IndentFromParentSides : public ::testing::TestWithParam<IndentCase> {};

TEST_P(IndentFromParentSides, PlacesTheRectangleByTheFourInsets) {
  auto c = GetParam();
  testing::KitScene s;
  RectTransform* parent = s.rect("parent", nullptr, {400, 200});
  auto* go = s.world.createObject("child", &parent->gameObject(), false);
  auto* rt = go->addComponent<RectTransform>();
  auto* f = go->addComponent<IndentFromParentSides_Fitter>();
  f->_left = c.left;
  f->_right = c.right;
  f->_up = c.up;
  f->_down = c.down;
  go->setActive(true);
  EXPECT_NEAR(rt->size().x, c.size.x, 1e-3);
  EXPECT_NEAR(rt->size().y, c.size.y, 1e-3);
  // Index 1 is the top-left corner. Comparing corners in world space keeps the check free of the
  // anchors and pivot the fitter happens to choose.
  glm::vec3 tl = rt->worldCorners()[1], ptl = parent->worldCorners()[1];
  EXPECT_NEAR(tl.x - ptl.x, c.topLeftFromParentTopLeft.x, 1e-3);
  EXPECT_NEAR(tl.y - ptl.y, c.topLeftFromParentTopLeft.y, 1e-3);
}
using S = OffsetValueStrategy;
// Pixels: 400 - 10 - 20 = 370 wide and 200 - 5 - 15 = 180 high. Shares of the other dimension:
// left 0.1 x 200 = 20 and up 0.1 x 400 = 40, leaving 380 x 160. Shares of the own dimension: 100
// off each side and 100 off the top, leaving 200 x 100.
INSTANTIATE_TEST_SUITE_P(Table, IndentFromParentSides,
                         ::testing::Values(IndentCase{{10, S::value_as_pxl},
                                                      {20, S::value_as_pxl},
                                                      {5, S::value_as_pxl},
                                                      {15, S::value_as_pxl},
                                                      {370, 180},
                                                      {10, -5}},
                                           // 10% of the other dimension: left/right from H = 200, up/down from W = 400
                                           IndentCase{{0.1f, S::value_as_pcnt_ofOtherDimention},
                                                      {0, S::value_as_pxl},
                                                      {0.1f, S::value_as_pcnt_ofOtherDimention},
                                                      {0, S::value_as_pxl},
                                                      {380, 160},
                                                      {20, -40}},
                                           IndentCase{{0.25f, S::value_as_pcnt_ofOwnDimention},
                                                      {0.25f, S::value_as_pcnt_ofOwnDimention},
                                                      {0.5f, S::value_as_pcnt_ofOwnDimention},
                                                      {0, S::value_as_pxl},
                                                      {200, 100},
                                                      {100, -100}}));

// A parent without a rectangle counts as having no size, so the insets are subtracted from 0: a
// left inset of 10 gives -10 and an upper inset of 4 gives -4.
TEST(IndentFromParentSidesFitter, UnderANonUIParentPixelInsetsGiveNegativeSizes) {
  testing::KitScene s;
  auto* plain = s.world.createObject("plain");
  auto* go = s.world.createObject("child", plain, false);
  auto* rt = go->addComponent<RectTransform>();
  auto* f = go->addComponent<IndentFromParentSides_Fitter>();
  f->_left = {10, S::value_as_pxl};
  f->_up = {4, S::value_as_pxl};
  go->setActive(true);
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, -10);
  EXPECT_FLOAT_EQ(rt->sizeDelta().y, -4);
}

// From 100 x 40, WidthControlsHeight divides the width: 100 / 2 = 50. The other two modes tried
// here multiply the height instead: 40 x 2 = 80 under None, and 40 x 1 = 40 under FitInParent,
// where the ratio of 0 is taken as 1.
TEST(OptimizedAspectRatioFitter, WidthControlsHeightOnlyInModeOneAndARatioOfZeroCountsAsOne) {
  testing::KitScene s;
  for (auto [mode, ratio, expected] :
       {std::tuple{engine::ui::AspectRatioFitter::AspectMode::WidthControlsHeight, 2.0f, glm::vec2(100, 50)},
        std::tuple{engine::ui::AspectRatioFitter::AspectMode::None, 2.0f, glm::vec2(80, 40)},
        std::tuple{engine::ui::AspectRatioFitter::AspectMode::FitInParent, 0.0f, glm::vec2(40, 40)}}) {
    auto* go = s.world.createObject("f", s.canvasGo, false);
    auto* rt = go->addComponent<RectTransform>();
    rt->setSizeDelta({100, 40});
    auto* f = go->addComponent<OptimizedAspectRatioFitter>();
    f->_aspectMode = mode;
    f->_aspectRatio = ratio;
    f->_rt = rt;
    go->setActive(true);
    EXPECT_EQ(rt->size(), expected);
  }
}

}  // namespace
}  // namespace hw
