/*
 * Drives a recycling list through its drag handlers and checks which rows it shows, hides and
 * moves. Each row writes its show and hide calls to a shared log, so the tests can check their
 * order as well as their number. Positions are shares of the list area's height, with 1 at the
 * top, while drags are given in pixels of an area 400 high. Movement is applied when a frame runs,
 * so each drag is followed by at least one frame before anything is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/presentation/ui/ListView.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

// The list makes its rows from a template, so the test cannot hand each one a log; they reach it
// through this pointer. It follows the rig built last.
std::vector<std::string>* gLog = nullptr;  // test-only sink for the rows' calls

class LoggingCell : public CellView {
 public:
  void OnCellViewShow(int i) override {
    if (gLog) gLog->push_back("show " + std::to_string(i));
  }
  void OnCellViewHide(int i) override {
    if (gLog) gLog->push_back("hide " + std::to_string(i));
  }
};

// Builds a list 300 x 400 whose template takes the given share of the height, then runs frames
// until the first rows stand.
struct ListRig {
  std::vector<std::string> log;
  testing::KitScene s{1000, 1000};
  RectTransform* area = nullptr;
  ListView* list = nullptr;

  explicit ListRig(float templateShare) {
    registerPresentationUiTypes();
    engine::TypeRegistry::instance().add<LoggingCell, CellView>("ListView_test.LoggingCell");
    gLog = &log;
    area = s.rect("list", nullptr, {300, 400});
    // The template lies inactive under the list area: its height share is of the area's height.
    auto* tmplGo = s.world.createObject("template", &area->gameObject(), false);
    auto* tmplRt = tmplGo->addComponent<RectTransform>();
    // Both vertical anchors lie at 0, so the height comes from the size delta alone: 400 x 0.25 =
    // 100.
    tmplRt->setAnchors({0, 0}, {1, 0});
    tmplRt->setSizeDelta({0, 400 * templateShare});
    auto* cell = tmplGo->addComponent<LoggingCell>();
    list = area->gameObject().addComponent<ListView>();
    list->_cellViewPrefab = engine::Handle<CellView>(cell);
    s.driver.runFrames(3);
  }
  // Runs before the members are destroyed, so rows hidden while the scene is torn down find no log
  // and write nothing.
  ~ListRig() { gLog = nullptr; }
  float top(int i) const {
    return list->visibleCellViews()[static_cast<size_t>(i)]->gameObject().getComponent<RectTransform>()->anchorMax().y;
  }
  void drag(float dyPixels) {
    engine::ui::PointerEventData e;
    e.delta = {0, dyPixels};
    list->onDrag(e);
  }
};

// The pitch is the template's share of 0.25 plus a gap of 0.01, so the second row's top lies at 1
// - 0.26 = 0.74. Five rows reach past the bottom edge, and the spare is created without a show
// call.
TEST(ListView, AQuarterHighTemplateGivesFiveRowsAndASpareAtAPitchOf026) {
  ListRig r(0.25f);
  ASSERT_EQ(r.list->visibleCellViews().size(), 5u);
  EXPECT_TRUE(r.list->_offScreenCellView);
  EXPECT_NEAR(r.top(0), 1.0f, 1e-5);
  EXPECT_NEAR(r.top(1), 0.74f, 1e-5);
  EXPECT_NEAR(r.list->getCellHeight(false), 0.26f, 1e-5);
  EXPECT_EQ(r.log, (std::vector<std::string>{"show 0", "show 1", "show 2", "show 3", "show 4"}));
  EXPECT_EQ(r.list->visibleCellViews()[0]->gameObject().name(), "0");
  EXPECT_EQ(r.list->_offScreenCellView->gameObject().name(), "offscreen");
}

// One pitch is 0.26 x 400 = 104 pixels, so 212 pixels pass two rows. The spare is shown at the
// bottom before the top row is hidden, and this repeats for every row passed, so no index is
// skipped.
TEST(ListView, AFastFlickShowsAndHidesEveryPassingRowInTurn) {
  ListRig r(0.25f);
  r.log.clear();
  engine::ui::PointerEventData begin;
  r.list->onBeginDrag(begin);
  r.drag(0.26f * 400 * 2 + 4);  // a little over two pitches in one frame
  r.s.driver.runFrame();
  EXPECT_EQ(r.list->topVisibleCell_global_ix, 2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"show 5", "hide 0", "show 6", "hide 1"}));
}

TEST(ListView, PullingDownAtRowZeroKeepsItFlushAndNeverShowsANegativeIndex) {
  ListRig r(0.25f);
  r.log.clear();
  engine::ui::PointerEventData begin;
  r.list->onBeginDrag(begin);
  r.drag(-150);
  r.s.driver.runFrames(3);
  EXPECT_NEAR(r.top(0), 1.0f, 1e-5);
  EXPECT_EQ(r.list->topVisibleCell_global_ix, 0);
  EXPECT_TRUE(r.log.empty());
}

// A drag of 8 pixels is 0.02 of the area. The next frames move by 0.02 x 0.9 = 0.018 and 0.018 x
// 0.9 = 0.0162.
TEST(ListView, AfterTheFingerLiftsTheListCoastsByNineTenthsEachFrame) {
  ListRig r(0.25f);
  engine::ui::PointerEventData e;
  r.list->onBeginDrag(e);
  r.drag(8);  // 0.02 of the area per frame
  r.s.driver.runFrame();
  r.list->onEndDrag(e);
  float before = r.top(0);
  r.s.driver.runFrame();
  float step1 = r.top(0) - before;
  r.s.driver.runFrame();
  float step2 = r.top(0) - before - step1;
  EXPECT_NEAR(step1, 0.018f, 1e-5);
  EXPECT_NEAR(step2, 0.0162f, 1e-5);
}

TEST(ListView, RefreshHidesThenShowsTheSameIndexAndADegenerateTemplateIsClamped) {
  ListRig r(0.25f);
  r.log.clear();
  // The index passed in is the one reported, not the row's place in the list, which is 2 here.
  r.list->visibleCellViews()[2]->Refresh(7);
  EXPECT_EQ(r.log, (std::vector<std::string>{"hide 7", "show 7"}));

  ListRig flat(0);  // a template of no height: the share is clamped, the row count bounded
  EXPECT_EQ(flat.list->visibleCellViews().size(), static_cast<size_t>(1.0f / ListView::kMinCellHeight) + 1);
}

}  // namespace
}  // namespace hw
