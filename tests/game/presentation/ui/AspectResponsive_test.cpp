/*
 * Checks UI components that adapt to the shape of a reference rectangle or of the screen: some
 * blend sizes between two aspect ratios, some show one of several objects, and one writes fields
 * from text specs. Each test builds its own scene, sets the component's fields, and then either
 * calls the layout methods directly or lets the scene's driver run frames. Components that act on
 * activation are put on an inactive object first and switched on once their fields are filled.
 * Table tests hold the worked numbers for the blending, the screen choice and the rejected specs.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/layout.h"
#include "game/presentation/ui/AspectMorpher.h"
#include "game/presentation/ui/ParamsSetter_ResponseUI.h"
#include "game/presentation/ui/RectSizeMatcher.h"
#include "game/presentation/ui/ResponsiveUI.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

// `expected` is the width and height in units, not shares of the reference.
struct MorphCase {
  glm::vec2 reference;
  bool stopX;
  glm::vec2 expected;
};
class AspectMorpherSize : public ::testing::TestWithParam<MorphCase> {};

// The aspect is placed between 1 and 2 as k, and k blends the two share pairs, x for the width and
// y for the height. For 150 x 100, k = 0.5 gives shares of 0.4 and 0.65, hence 60 and 65.
TEST_P(AspectMorpherSize, InterpolatesTheSharesByTheReferenceAspect) {
  auto c = GetParam();
  testing::KitScene s;
  RectTransform* ref = s.rect("reference", nullptr, c.reference);
  auto* go = s.world.createObject("morph", &ref->gameObject());
  go->addComponent<RectTransform>();
  auto* m = go->addComponent<AspectMorpher>();
  m->_referenceMinMaxAspects = {1, 2};
  m->_ourMinHeightWidth_pcnt = {0.5f, 0.5f};
  m->_ourMaxHeightWidth_pcnt = {0.3f, 0.8f};
  m->_stopGrowingXPrcnt_beyondWidest = c.stopX;
  glm::vec2 got = m->computeCurrent_WidthHeight();
  EXPECT_NEAR(got.x, c.expected.x, 1e-3);
  EXPECT_NEAR(got.y, c.expected.y, 1e-3);
  // The minimums are filled by the two layout calls, so both must run before they are read. They
  // have to agree with the directly computed size.
  m->setLayoutHorizontal();
  m->setLayoutVertical();
  EXPECT_NEAR(m->minWidth(), c.expected.x, 1e-3);
  EXPECT_NEAR(m->minHeight(), c.expected.y, 1e-3);
}
// With the cap, a 300 x 100 reference counts as 200 wide: 200 * 0.3 = 60, and the height share
// stops at 0.8. Without it, k = 2 gives shares of 0.1 and 1.1, hence 30 and 110. A height of zero
// must not be divided by, so the aspect becomes 1 and the narrow shares apply: 50 and 0.
INSTANTIATE_TEST_SUITE_P(Table, AspectMorpherSize,
                         ::testing::Values(MorphCase{{150, 100}, true, {60, 65}},    // A = 1.5, inside
                                           MorphCase{{300, 100}, true, {60, 80}},    // A = 3, capped
                                           MorphCase{{300, 100}, false, {30, 110}},  // k = 2 extrapolates
                                           MorphCase{{100, 0}, true, {50, 0}}));     // no height: aspect 1

// The reported minimum stops at 0.1 and does not reach zero, even when the coefficient does.
TEST(AnimatedAspectMorpher, ACoefficientOfZeroReportsMinimumsOfOneTenth) {
  testing::KitScene s;
  RectTransform* ref = s.rect("reference", nullptr, {150, 100});
  auto* go = s.world.createObject("morph", &ref->gameObject());
  go->addComponent<RectTransform>();
  auto* m = go->addComponent<AnimatedAspectMorpher>();
  m->_width_zeroToExpected_lerpCoeff = 0;
  m->_height_zeroToExpected_lerpCoeff = 0;
  m->setLayoutHorizontal();
  m->setLayoutVertical();
  EXPECT_FLOAT_EQ(m->minWidth(), 0.1f);
  EXPECT_FLOAT_EQ(m->minHeight(), 0.1f);
  m->AnimateWidthToCoeff(1, 0.5f);
  // Runs a little past the half-second animation so the coefficient has reached 1. The layout call
  // after it is needed to bring the new coefficient into the minimum width.
  s.driver.runFor(0.6);
  m->setLayoutHorizontal();
  EXPECT_NEAR(m->minWidth(), 150, 1e-3) << "full share of the 150 wide reference";
}

TEST(RectSizeMatcher, AMatchRectangleIgnoresTheCoefficients) {
  testing::KitScene s;
  RectTransform* match = s.rect("match", nullptr, {120, 30});
  RectTransform* me = s.rect("me");
  auto* m = me->gameObject().addComponent<RectSizeMatcher>();
  m->_matchRectTransform = match;
  // If these were applied, the result would be 240 x 90 and not 120 x 30.
  m->width_heightCoeff = {2, 3};
  m->Resize();
  EXPECT_EQ(me->size(), glm::vec2(120, 30));
}

struct ResponsiveRig {
  testing::KitScene s;
  RectTransform* ref = nullptr;
  engine::GameObject *tall = nullptr, *wide = nullptr;
  ResponsiveUI* r = nullptr;
  ResponsiveRig() {
    ref = s.rect("reference", nullptr, {100, 100});
    tall = s.world.createObject("tall", s.canvasGo);
    wide = s.world.createObject("wide", s.canvasGo);
    r = s.world.createObject("responsive", s.canvasGo)->addComponent<ResponsiveUI>();
    r->_referenceTransform = ref;
    r->_ui_specimen = {engine::Handle<engine::GameObject>(tall), engine::Handle<engine::GameObject>(wide)};
    // Ranges pair with specimens by index, tall first. They meet at 1, and together they span 0.25
    // to 3.
    r->_ui_aspect = {{0.25f, 1}, {1, 3}};
  }
};

// The reference starts at 100 x 100, an aspect of exactly 1, which lies strictly inside neither
// range. Outside the overall span the shown object is hidden but stays recorded.
TEST(ResponsiveUI, AnAspectOnARangeEdgeFallsToTheLastSpecimenAndOutsideTheRangeHidesIt) {
  ResponsiveRig g;
  g.s.driver.runFrames(3);
  EXPECT_EQ(g.r->_currentlyShown_specimen.get(), g.wide) << "A = 1 matches no range strictly";
  EXPECT_TRUE(g.wide->activeSelf());
  g.ref->setSizeDelta({50, 100});
  g.s.driver.runFrame();
  EXPECT_EQ(g.r->_currentlyShown_specimen.get(), g.tall);
  EXPECT_FALSE(g.wide->activeSelf());
  g.ref->setSizeDelta({350, 100});  // 3.5: beyond the overall maximum
  g.s.driver.runFrame();
  EXPECT_FALSE(g.tall->activeSelf());
  EXPECT_EQ(g.r->_currentlyShown_specimen.get(), g.tall) << "still recorded";
  // 0.6 picks the tall specimen, which is already the recorded one. It must be activated again
  // even though the choice has not changed.
  g.ref->setSizeDelta({60, 100});
  g.s.driver.runFrame();
  EXPECT_TRUE(g.tall->activeSelf());
}

TEST(ResponsiveUI, RangeRepairKeepsTheRangesContinuous) {
  ResponsiveRig g;
  g.r->_ui_aspect = {{0.25f, 1.2f}, {1.0f, 2.0f}, {2.0f, 3.0f}};
  // The index and flag say which end was edited. That end is kept and the neighbour gives way:
  // range 1 starts at 1.2 instead of 1.0, and range 2 already fits.
  g.r->ensure_minMax_areContinious_forSpecimen(0, true);  // range 0's upper end became 1.2
  EXPECT_EQ(g.r->_ui_aspect[0], glm::vec2(0.25f, 1.2f));
  EXPECT_EQ(g.r->_ui_aspect[1], glm::vec2(1.2f, 2.0f));
  EXPECT_EQ(g.r->_ui_aspect[2], glm::vec2(2.0f, 3.0f));
}

struct TogglerCase {
  int w, h;
  bool stretched;
};
class ObjTogglerResponsiveUI : public ::testing::TestWithParam<TogglerCase> {};

// The ratio loses its fraction: 1920 / 1080 counts as 1 and is stretched, while 2160 / 1080 and
// 2340 / 1080 both count as 2 and are not. The stretched case shows the narrow object. No frame
// runs, so the choice must be made during activation.
TEST_P(ObjTogglerResponsiveUI, PicksByTheWholeNumberRatio) {
  auto c = GetParam();
  testing::KitScene s(c.w, c.h);
  auto* narrow = s.world.createObject("narrow")->addComponent<RectTransform>();
  auto* wide = s.world.createObject("wide")->addComponent<RectTransform>();
  auto* go = s.world.createObject("toggler", nullptr, false);
  auto* t = go->addComponent<ObjToggler_ResponsiveUI>();
  t->_component_narrow = engine::Handle<engine::Component>(narrow);
  t->_component_wide = engine::Handle<engine::Component>(wide);
  go->setActive(true);
  EXPECT_EQ(t->_isStretched, c.stretched);
  EXPECT_EQ(t->comp(), c.stretched ? static_cast<engine::Component*>(narrow) : wide);
  EXPECT_EQ(narrow->gameObject().activeSelf(), c.stretched);
  EXPECT_EQ(wide->gameObject().activeSelf(), !c.stretched);
}
INSTANTIATE_TEST_SUITE_P(Table, ObjTogglerResponsiveUI,
                         ::testing::Values(TogglerCase{2340, 1080, false}, TogglerCase{1920, 1080, true},
                                           TogglerCase{2160, 1080, false}));

// A target with one field of each supported kind. `notDescribed` is left out of `describeFields`
// on purpose, so a setter that works through the visitor cannot reach it.
class Tweakable : public engine::Component {
 public:
  glm::vec3 offset{0};
  float speed = 1;
  bool flag = false;
  int32_t count = 0;
  float notDescribed = 5;
  void describeFields(engine::FieldVisitor& v) override {
    Component::describeFields(v);
    engine::field(v, "offset", offset);
    engine::field(v, "speed", speed);
    engine::field(v, "flag", flag);
    engine::field(v, "count", count);
  }
};

TEST(ParamsSetterResponseUI, IgnoresBlanksAndTheTypesLetterCase) {
  testing::KitScene s;
  auto* target = s.world.createObject("t")->addComponent<Tweakable>();
  auto* go = s.world.createObject("setter", nullptr, false);
  auto* p = go->addComponent<ParamsSetter_ResponseUI>();
  p->_toTweak = engine::Handle<engine::Component>(target);
  // The unknown type comes last, so this test says nothing about whether the list would go on
  // after it.
  p->_paramName_type_value = {" offset < Vector3 > ( 1 , 2.5 , 0 ) ", "flag<BOOL>True", "count<int>-7",
                              "speed<colour>9"};
  go->setActive(true);  // no frames to skip: applied during creation
  EXPECT_EQ(target->offset, glm::vec3(1, 2.5f, 0));
  EXPECT_TRUE(target->flag);
  EXPECT_EQ(target->count, -7);
  EXPECT_FLOAT_EQ(target->speed, 1) << "an unknown type leaves the field alone";
}

struct BadSpec {
  const char* spec;
  const char* logged;
};
class ParamsSetterStops : public ::testing::TestWithParam<BadSpec> {};

// The bad spec sits between two good ones, so `speed` shows that the list started and `count`
// shows that it stopped.
TEST_P(ParamsSetterStops, ABadSpecIsLoggedAndEndsTheList) {
  auto c = GetParam();
  testing::KitScene s;
  auto* target = s.world.createObject("t")->addComponent<Tweakable>();
  auto* go = s.world.createObject("setter", nullptr, false);
  auto* p = go->addComponent<ParamsSetter_ResponseUI>();
  p->_toTweak = engine::Handle<engine::Component>(target);
  p->skipNumFramesBeforeAdjust = 2;
  p->_paramName_type_value = {"speed<float>2", c.spec, "count<int>3"};
  // The capture must exist before activation, so that nothing logged from then on is missed.
  engine::LogCapture log;
  go->setActive(true);
  s.driver.runFrame();
  EXPECT_FLOAT_EQ(target->speed, 1) << "waits its frames";
  s.driver.runFrames(2);
  EXPECT_FLOAT_EQ(target->speed, 2) << "the specs before it stay applied";
  EXPECT_EQ(target->count, 0) << "the specs after it are not applied";
  EXPECT_TRUE(log.contains(c.logged)) << c.spec;
}
// A member hidden from the visitor gives the same message as a name that does not exist. The "is
// not a" message covers both a field of another type, such as `speed` given as int, and a value
// that cannot be read, such as a vector with two numbers.
INSTANTIATE_TEST_SUITE_P(Table, ParamsSetterStops,
                         ::testing::Values(BadSpec{"notDescribed<float>1", "no writable field"},
                                           BadSpec{"nothing<float>1", "no writable field"},
                                           BadSpec{"speed<int>1", "is not a int"},
                                           BadSpec{"speed<float>fast", "is not a float"},
                                           BadSpec{"offset<vector3>(1,2)", "is not a vector3"},
                                           BadSpec{"speed<float", "is not name<type>value"}));

// The arguments are the current, wide and tall aspects: (2 - 1.5) / (2 - 1) = 0.5. An aspect of
// 2.5 would give -0.5 and one of 0.5 would give 1.5, so both are clamped. Equal aspects would
// divide by zero, and 0 is returned instead.
TEST(TransformsLocalPosAspectMorpher, BlendsFromTheWideToTheTallLayoutClamped) {
  EXPECT_FLOAT_EQ(TransformsLocalPosAspectMorpher::blendOf(2.5f, 2, 1), 0);
  EXPECT_FLOAT_EQ(TransformsLocalPosAspectMorpher::blendOf(1.5f, 2, 1), 0.5f);
  EXPECT_FLOAT_EQ(TransformsLocalPosAspectMorpher::blendOf(0.5f, 2, 1), 1);
  EXPECT_FLOAT_EQ(TransformsLocalPosAspectMorpher::blendOf(1.5f, 1, 1), 0) << "equal aspects";
}

}  // namespace
}  // namespace hw
