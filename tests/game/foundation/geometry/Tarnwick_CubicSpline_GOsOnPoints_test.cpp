/*
 * Checks the marker objects that accompany a spline's curves: one at the start of each curve and a
 * final one at the end of the last. The fixture builds three curves with their entries, and the
 * tests then change the curves and run frames of the world. Frames matter because appending or
 * destroying a curve does not touch the markers itself; a per-frame step does, and only when the
 * runtime switches are on. The last test takes the entries through the parallel key and value
 * lists used for saving.
 */
#include <gtest/gtest.h>

#include "game/foundation/geometry/Tarnwick_CubicSpline_GOsOnPoints.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

class Markers : public ::testing::Test {
 protected:
  // Init_afterCreated supplies the first curve and the two inserts bring the count to three.
  void SetUp() override {
    go = gw.world.createObject("link spline");
    spline = go->addComponent<Tarnwick_CubicSpline_GOsOnPoints>();
    spline->Init_afterCreated();
    spline->InsertCurve(1);
    spline->InsertCurve(2);
    spline->add_entries_ifNewCurves();  // as authored: an entry for every curve
  }
  // Returns null both for a curve without an entry and for an entry without that marker, so a null
  // result does not tell the two apart.
  engine::GameObject* marker(int curve, bool final) const {
    const GameObjects_ofCurve* e = spline->entryOf(spline->getCurve(curve));
    if (!e) return nullptr;
    return final ? e->_p3_GO.get() : e->_p0_GO.get();
  }

  // The world in here owns the objects that the raw pointers below refer to.
  test::GameWorld gw;
  engine::GameObject* go = nullptr;
  Tarnwick_CubicSpline_GOsOnPoints* spline = nullptr;
};

// Three curves need four markers because a joint is marked once, by the curve that starts there.
// The first two curves therefore have no final marker.
TEST_F(Markers, ThreeCurvesCarryFourMarkersNamedForTheirCurves) {
  ASSERT_EQ(spline->gameObjects_onPoints().size(), 3u);
  for (int c = 0; c < 3; ++c) {
    ASSERT_NE(marker(c, false), nullptr);
    EXPECT_EQ(marker(c, false)->name(), "curve " + std::to_string(c) + " point-gameObject");
    EXPECT_EQ(marker(c, false)->parent(), &spline->getCurve(c)->gameObject());
  }
  EXPECT_EQ(marker(0, true), nullptr);
  EXPECT_EQ(marker(1, true), nullptr);
  ASSERT_NE(marker(2, true), nullptr);
  EXPECT_EQ(marker(2, true)->name(), "curve 2 point-gameObject final");
}

// The fraction picks the nearer end, with 0.5 already counting as the far one. The far end of
// curve 1 is the start marker of curve 2, while the last curve answers with its final marker.
TEST_F(Markers, MarkerByCurveAndInCurveFraction) {
  EXPECT_EQ(spline->gameObject_fromCurveIx(1, 0.49f), marker(1, false));
  EXPECT_EQ(spline->gameObject_fromCurveIx(1, 0.5f), marker(2, false));
  EXPECT_EQ(spline->gameObject_fromCurveIx(2, 0.7f), marker(2, true));
  EXPECT_EQ(spline->gameObject_fromCurveIx(0, 0.0f), marker(0, false));
}

// With the switches off, the appended curve gets no entry and the final marker stays on curve 2,
// even after several frames.
TEST_F(Markers, NothingChangesWhileTheSwitchesAreOff) {
  spline->Append_Curve();
  const glm::vec3 before = marker(0, false)->transform().position();
  gw.run(3);
  EXPECT_EQ(spline->gameObjects_onPoints().size(), 3u);
  EXPECT_NE(marker(2, true), nullptr);
  EXPECT_EQ(marker(0, false)->transform().position(), before);
}

TEST_F(Markers, AppendedCurveGetsItsMarkersInTheNextStepAndTheOldEndMarkerGoes) {
  spline->_add_rmv_GameObjects_atRuntime = true;
  spline->_position_GameObjects_atRuntime = true;
  gw.run(1);  // registered in the creation frame: the step runs from here on
  // The handle reads as null once its object is destroyed, whereas a raw pointer would be left
  // dangling.
  engine::Handle<engine::GameObject> oldEnd(marker(2, true));
  ASSERT_NE(oldEnd.get(), nullptr);
  spline->Append_Curve();
  gw.run(1);
  ASSERT_EQ(spline->gameObjects_onPoints().size(), 4u);
  ASSERT_NE(marker(3, false), nullptr);
  ASSERT_NE(marker(3, true), nullptr);
  EXPECT_EQ(marker(3, false)->name(), "curve 3 point-gameObject");
  EXPECT_EQ(marker(3, true)->name(), "curve 3 point-gameObject final");
  EXPECT_EQ(oldEnd.get(), nullptr) << "the old end marker is gone";
  // The entry of curve 2 stays but gives up its final marker, since the end of the spline now
  // belongs to curve 3.
  EXPECT_EQ(marker(2, true), nullptr);
  // Positioned on their points.
  const glm::vec3 end = spline->getPointWorld_alongSpline_CurveKnown(3, 1);
  EXPECT_NEAR(glm::length(marker(3, true)->transform().position() - end), 0.0f, 1e-5f);
  const glm::vec3 start = spline->getPointWorld_alongSpline_CurveKnown(1, 0);
  EXPECT_NEAR(glm::length(marker(1, false)->transform().position() - start), 0.0f, 1e-5f);
}

TEST_F(Markers, DestroyedCurveLosesItsEntryAndMarkersInTheNextStep) {
  spline->_add_rmv_GameObjects_atRuntime = true;
  gw.run(1);
  // Taken before the destruction, because afterwards the entry that leads to this marker is gone.
  engine::Handle<engine::GameObject> m1(marker(1, false));
  Tarnwick_CubicCurve* c1 = spline->getCurve(1);
  gw.world.destroy(&c1->gameObject());
  gw.run(1);
  EXPECT_EQ(spline->gameObjects_onPoints().size(), 2u);
  EXPECT_EQ(m1.get(), nullptr) << "the curve's marker is gone";
  EXPECT_NE(marker(0, false), nullptr);
  EXPECT_NE(marker(2, false), nullptr);
}

TEST_F(Markers, StepStopsWhenTheComponentIsDestroyed) {
  spline->_add_rmv_GameObjects_atRuntime = true;
  gw.run(1);
  // Counted after one frame, when the step is registered; an earlier count would not include it.
  const auto before = Core::usualUpdates().count();
  gw.world.destroy(spline);
  gw.run(2);
  EXPECT_LT(Core::usualUpdates().count(), before);
}

TEST_F(Markers, SaveAndLoadKeepTheMapAndItsOrder) {
  // Fills the two lists so that key i belongs to value i.
  spline->OnBeforeSerialize();
  ASSERT_EQ(spline->_keys.size(), 3u);
  ASSERT_EQ(spline->_values.size(), 3u);
  EXPECT_EQ(spline->_keys[1].get(), spline->getCurve(1));
  EXPECT_EQ(spline->_values[2]._p3_GO.get(), marker(2, true));

  auto* other = gw.world.createObject("loaded")->addComponent<Tarnwick_CubicSpline_GOsOnPoints>();
  other->_keys = spline->_keys;
  other->_values = spline->_values;
  other->_keys.push_back(spline->_keys[0]);  // a repeated key is skipped
  // Keeps both lists the same length, with an empty value for the repeated key.
  other->_values.push_back({});
  other->OnAfterDeserialize();
  ASSERT_EQ(other->gameObjects_onPoints().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(other->gameObjects_onPoints()[i].first.get(), spline->getCurve(i));
  // The first value wins: had the repeated key replaced it, the marker would be null here.
  EXPECT_EQ(other->entryOf(spline->getCurve(0))->_p0_GO.get(), marker(0, false));
}

}  // namespace
}  // namespace hw
