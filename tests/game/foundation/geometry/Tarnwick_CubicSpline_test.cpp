/*
 * Checks a spline of cubic curves: turning a fraction of its length into a curve and a parameter,
 * numbering its points, placing them in the world, and editing it. Fractions are measured against
 * cached lengths, so one fixture applies a record with lengths 2 and 6 that make each result easy
 * to work out. Inserting and deleting curves refresh the cached total themselves, while destroying
 * a curve's object directly needs updateSplineLength afterwards. The editing fixture begins with
 * the single measured curve that Init_afterCreated provides, and its tests compare control points
 * before and after each change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "game/foundation/geometry/BezierCurveHelper.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw {
namespace {

using geometry_content::CurveRecord;
using geometry_content::SplineRecord;

void expectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Puts the handles at one and two thirds of the way, which makes the curve run at constant speed,
// so its parameter equals the fraction of distance covered. From x = 2 to 8 the points are 2, 4, 6
// and 8. The cached length is taken as given and not measured.
CurveRecord straight(glm::vec3 a, glm::vec3 b, float cachedLength) {
  return {
      {a, a + (b - a) / 3.0f, a + 2.0f * (b - a) / 3.0f, b}, CurveTangentMode::MirrorTangent_ofPrevCurve, cachedLength};
}

// A spline whose curves have cached lengths 2 and 6 (total 8), under a moved, turned and scaled object.
class TwoSixSpline : public ::testing::Test {
 protected:
  // Position, rotation and scale all differ from the identity, so a world query that skips one of
  // them gives a wrong point.
  void SetUp() override {
    go = world.createObject("spline");
    go->transform().setPosition({10, 0, 0});
    go->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    go->transform().setLocalScale({2, 2, 2});
    spline = go->addComponent<Tarnwick_CubicSpline>();
    SplineRecord rec;
    rec.curves = {straight({0, 0, 0}, {2, 0, 0}, 2), straight({2, 0, 0}, {8, 0, 0}, 6)};
    rec.spline_totalCachedLength = 8;
    geometry_content::applyTo(*spline, rec);
  }
  glm::vec3 world_(glm::vec3 local) const { return go->transform().transformPoint(local); }

  engine::World world;
  engine::GameObject* go = nullptr;
  Tarnwick_CubicSpline* spline = nullptr;
};

// The first pair holds the results of getLerpCoeff_inCurve_alongSpline, the second those of
// curveIx_andPcntAlongCurve_viaPcntAlongSpline. They differ only when the fraction falls on a
// joint.
struct FractionCase {
  float p;
  int firstCurve;
  float firstCoeff;
  int secondCurve;
  float secondCoeff;
};

TEST_F(TwoSixSpline, BothFractionMappingsFollowTheirJointRules) {
  // The fraction 0.5 stands for length 4 of 8; curve 0 uses up 2, and the remaining 2 of 6 gives
  // one third on curve 1. For 0.125 the length is 1, half of curve 0. Fractions outside 0..1 are
  // held to the ends.
  const FractionCase cases[] = {
      {0.25f, 1, 0.0f, 0, 1.0f},  // joint: first form takes the later curve, second the earlier
      {0.5f, 1, 1.0f / 3.0f, 1, 1.0f / 3.0f},
      {1.0f, 1, 1.0f, 1, 1.0f},
      {-0.2f, 0, 0.0f, 0, 0.0f},
      {1.3f, 1, 1.0f, 1, 1.0f},
      {0.0f, 0, 0.0f, 0, 0.0f},
      {0.125f, 0, 0.5f, 0, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    // The odd start values make sure that each output is really written by the call.
    int ix = -7;
    float coeff = -7, share = -7;
    spline->getLerpCoeff_inCurve_alongSpline(c.p, ix, coeff, share);
    EXPECT_EQ(ix, c.firstCurve);
    EXPECT_NEAR(coeff, c.firstCoeff, 1e-6f);
    // The third output is the curve's part of the whole length, 2/8 or 6/8, and does not depend on
    // the position in the curve.
    EXPECT_NEAR(share, c.firstCurve == 0 ? 0.25f : 0.75f, 1e-6f);
    spline->curveIx_andPcntAlongCurve_viaPcntAlongSpline(c.p, ix, coeff);
    EXPECT_EQ(ix, c.secondCurve);
    EXPECT_NEAR(coeff, c.secondCoeff, 1e-6f);
  }
}

TEST_F(TwoSixSpline, PointAlongSplineIsTheChosenCurvesWorldPointAtThatParameter) {
  const auto& p = spline->getCurve(1)->controlPoints();
  // The coefficient goes straight into the curve formula as its parameter. One third along curve 1
  // gives x = 2 + 6/3 = 4.
  const glm::vec3 local = BezierCurveHelper::GetPoint_alongCurve(p[0], p[1], p[2], p[3], 1.0f / 3.0f);
  expectNear(spline->getPointWorld_alongSpline(0.5f), world_(local));
  expectNear(spline->getPointWorld_alongSpline(0.5f), world_({4, 0, 0}));
  expectNear(spline->getPointWorld_alongSpline(1.0f), world_({8, 0, 0}));
  expectNear(spline->getPointWorld_alongSpline(-1.0f), world_({0, 0, 0}));
}

// Each curve takes four indices, so curve 1 has 4 to 7. With the first flag off the answer is the
// curve's last point, 4 + 3 = 7, and with it on its first point, 4. The second flag moves from the
// end of a curve to the start of the next, which is the same place: 3 becomes 4 for the fraction
// 0.1.
TEST_F(TwoSixSpline, PointIndicesFromFractions) {
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.5f, false, false), 7);
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.5f, false, true), 7);  // held at the last index
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.5f, true, false), 4);
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.5f, true, true), 4);
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.1f, false, true), 4);
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.1f, false, false), 3);
}

TEST_F(TwoSixSpline, PercentagesAtSplinePointsAndPointIndices) {
  // The list has two entries more than there are curves: the start, the end of each curve, and one
  // more 1 at the back. Even an empty spline yields 0 and 1.
  const std::vector<float> expected{0, 0.25f, 1, 1};
  const auto got = spline->percentsAlongSpline_at_splinePoints();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
  EXPECT_FLOAT_EQ(spline->pcntAlongSpline_via_PointIxInSpline(4), 0.25f);
  EXPECT_FLOAT_EQ(spline->pcntAlongSpline_via_PointIxInSpline(3), 0.25f);
  // Index 5 is a handle of curve 1, not an end. Any point of a curve but its first counts as the
  // curve's end, hence 1 and not a value in between.
  EXPECT_FLOAT_EQ(spline->pcntAlongSpline_via_PointIxInSpline(5), 1.0f);
  EXPECT_FLOAT_EQ(spline->pcntAlongSpline_via_PointIxInSpline(0), 0.0f);
  float zeroOrOne = -1;
  EXPECT_FLOAT_EQ(spline->getPcntAlongSpline(1, 0, zeroOrOne), 0.25f);
  EXPECT_EQ(zeroOrOne, 0.0f);
  // Point 2 of curve 0 is likewise taken as the end, which the last output reports as 1.
  EXPECT_FLOAT_EQ(spline->getPcntAlongSpline(0, 2, zeroOrOne), 0.25f);
  EXPECT_EQ(zeroOrOne, 1.0f);
}

TEST_F(TwoSixSpline, WorldPointsByPointIndex) {
  // Index 6 is the second handle of curve 1, which lies at x = 6, but the answer is the curve's
  // end at x = 8.
  expectNear(spline->getPointWorld_via_PointIxInSpline(6), world_({8, 0, 0}));
  expectNear(spline->getPointWorld_via_PointIxInSpline(4), world_({2, 0, 0}));
  expectNear(spline->getPointWorld_via_PointIxInSpline(3), world_({2, 0, 0}));
}

TEST_F(TwoSixSpline, CurveLookupsClampTheirIndices) {
  EXPECT_EQ(spline->getCurve(-3), spline->getCurve(0));
  EXPECT_EQ(spline->getCurve(99), spline->getCurve(1));
  EXPECT_NE(spline->getCurve(0), spline->getCurve(1));
  // Index 8 is one past the last, 7, and is held to the last curve.
  EXPECT_EQ(spline->getCurve_byPointIx_inSpline(4 * spline->curves_count()), spline->getCurve(1));
  EXPECT_EQ(spline->getCurve_byPointIx_inSpline(-5), spline->getCurve(0));
  // The static lookups do not know how many curves there are and answer -1 for a negative index,
  // whereas getCurve_byPointIx_inSpline holds it to the first curve.
  EXPECT_EQ(Tarnwick_CubicSpline::getCurveIx_byPointIx_inSpline(-5), -1);
  EXPECT_EQ(Tarnwick_CubicSpline::getPointIx_inCurve_byPointIx_inSpline(-5), -1);
  // Joints count once here, giving curves + 1, while allCoords_count takes all four points of each
  // curve.
  EXPECT_EQ(spline->splinePoints_count(), 3);
  EXPECT_EQ(spline->allCoords_count(), 8);
  EXPECT_TRUE(spline->isCurveLast_inSpline(1));
  EXPECT_EQ(spline->getCurve(1)->controlPoint_totalIx_inSpline(2), 6);
}

TEST_F(TwoSixSpline, WorldQueriesUseTheFullTransformAndVelocityOnlyTheRotation) {
  const Tarnwick_CubicCurve* c = spline->getCurve(0);
  expectNear(c->GetControlPoint_worldPos(3), world_({2, 0, 0}));
  expectNear(c->GetControlPoint_worldPos(3), {10, 0, -4});  // +x turned to -z, scaled by 2
  // Local derivative of the straight curve is (2, 0, 0) everywhere; turned only.
  expectNear(c->GetWorldVelocity_alongCurve(0.3f), {0, 0, -2});
}

TEST_F(TwoSixSpline, DestroyedCurveCountsAsZeroLength) {
  // Goes around DeleteCurve, so the spline keeps the curve's slot and the index of the other curve
  // does not shift.
  world.destroy(&spline->getCurve(0)->gameObject());
  spline->updateSplineLength();
  EXPECT_FLOAT_EQ(spline->spline_totalCachedLength(), 6.0f);
  EXPECT_EQ(spline->getCachedLengths_ofCurves(), (std::vector<float>{0, 6}));
}

TEST(Tarnwick_CubicSpline, ZeroTotalLengthAnswersWithTheFirstPoint) {
  engine::World world;
  auto* spline = world.createObject("s")->addComponent<Tarnwick_CubicSpline>();
  SplineRecord rec;
  rec.curves = {straight({1, 2, 3}, {1, 2, 3}, 0), straight({1, 2, 3}, {1, 2, 3}, 0)};
  geometry_content::applyTo(*spline, rec);
  // NaN compares false with everything, so it would slip through a plain range check; the zero
  // total must settle the answer before the fraction is used.
  for (float p : {0.0f, 0.4f, 1.0f, 7.0f, NAN}) {
    int ix = -1;
    float coeff = -1, share = -1;
    spline->getLerpCoeff_inCurve_alongSpline(p, ix, coeff, share);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(coeff, 0.0f);
    EXPECT_EQ(share, 0.0f);
    spline->curveIx_andPcntAlongCurve_viaPcntAlongSpline(p, ix, coeff);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(coeff, 0.0f);
    EXPECT_EQ(spline->getPointWorld_alongSpline(p), glm::vec3(1, 2, 3));
  }
  // Dividing by the zero total would give NaN here.
  for (float v : spline->percentsAlongSpline_at_splinePoints()) EXPECT_FALSE(std::isnan(v));
  EXPECT_EQ(spline->pcntAlongSpline_via_PointIxInSpline(5), 0.0f);
}

TEST(Tarnwick_CubicSpline, EmptySplineAnswersWithItsOwnPosition) {
  engine::World world;
  auto* go = world.createObject("s");
  go->transform().setPosition({5, 6, 7});
  auto* spline = go->addComponent<Tarnwick_CubicSpline>();
  // Null is a regular answer for a spline without curves, so callers cannot rely on clamping
  // alone.
  EXPECT_EQ(spline->getCurve(0), nullptr);
  EXPECT_EQ(spline->getPointWorld_alongSpline(0.5f), glm::vec3(5, 6, 7));
  EXPECT_EQ(spline->pointInSplineIX_viaPcntAlongSpline(0.5f, false, true), 0);
  EXPECT_EQ(spline->percentsAlongSpline_at_splinePoints(), (std::vector<float>{0, 1}));
}

TEST(Tarnwick_CubicSpline, ZeroLengthCurveIsPassedOverByTheFirstForm) {
  engine::World world;
  auto* spline = world.createObject("s")->addComponent<Tarnwick_CubicSpline>();
  SplineRecord rec;
  rec.curves = {straight({0, 0, 0}, {4, 0, 0}, 4), straight({4, 0, 0}, {4, 0, 0}, 0),
                straight({4, 0, 0}, {8, 0, 0}, 4)};
  rec.spline_totalCachedLength = 8;
  geometry_content::applyTo(*spline, rec);
  // The fraction 0.5 is length 4, where curve 0 ends, curve 1 lies with no length and curve 2
  // begins. The first form goes on to the start of curve 2, the second stays at the end of curve
  // 0, and neither divides by the zero length.
  int ix = -1;
  float coeff = -1, share = -1;
  spline->getLerpCoeff_inCurve_alongSpline(0.5f, ix, coeff, share);
  EXPECT_EQ(ix, 2);
  EXPECT_EQ(coeff, 0.0f);
  spline->curveIx_andPcntAlongCurve_viaPcntAlongSpline(0.5f, ix, coeff);
  EXPECT_EQ(ix, 0);
  EXPECT_EQ(coeff, 1.0f);
}

// Editing ------------------------------------------------------------------------------------

class EditedSpline : public ::testing::Test {
 protected:
  // The object stays at the origin, unrotated and unscaled, so world positions passed in can be
  // compared directly with local control points.
  void SetUp() override {
    spline = world.createObject("spline")->addComponent<Tarnwick_CubicSpline>();
    spline->Init_afterCreated();
  }
  engine::World world;
  Tarnwick_CubicSpline* spline = nullptr;
};

TEST_F(EditedSpline, FreshSplineHasOneMeasuredCurveWithTheDefaultPoints) {
  ASSERT_EQ(spline->curves_count(), 1);
  const auto& p = spline->getCurve(0)->controlPoints();
  EXPECT_EQ(p[0], glm::vec3(1, 0, -1));
  EXPECT_EQ(p[3], glm::vec3(4, 0, -4));
  // The default points lie on a straight line from (1, 0, -1) to (4, 0, -4), which is 3 * sqrt(2)
  // long.
  EXPECT_NEAR(spline->spline_totalCachedLength(), 3 * std::sqrt(2.0f), 1e-5f);
  EXPECT_EQ(spline->getCurve(0)->gameObject().name(), "curve0");
  EXPECT_EQ(spline->getCurve(0)->gameObject().parent(), &spline->gameObject());
}

// The dump is a flat run of names and values, each preceded by a bar, with the tangent mode as a
// number: 0 for mirroring and 1 for Split.
TEST(Tarnwick_CubicCurve, TextDumpOfANewUnmeasuredCurve) {
  engine::World world;
  auto* spline = world.createObject("spline")->addComponent<Tarnwick_CubicSpline>();
  Tarnwick_CubicCurve* c = spline->CreateFreshCurve(0);
  EXPECT_EQ(c->save_asText(),
            "|_controlPoints[0]|1|0|-1|_controlPoints[1]|2|0|-2|_controlPoints[2]|3|0|-3|_controlPoints[3]|4|0|-4"
            "|_curveTangentMode|0|_thisCurve_ix_inSpline|0|_lengthRecursive_cached|0");
  EXPECT_EQ(spline->curves_count(), 0);  // the list is not changed
  c->setCurveTangentMode(CurveTangentMode::Split);
  c->restore_lengthRecursive_cached(2.5f);
  // Writes the point in place. The cached length is not refreshed by this, so the dump still shows
  // the restored 2.5.
  c->_p1() = glm::vec3(0.25f, -3, 100);
  EXPECT_EQ(c->save_asText(),
            "|_controlPoints[0]|1|0|-1|_controlPoints[1]|0.25|-3|100|_controlPoints[2]|3|0|-3|_controlPoints[3]|4|0|-4"
            "|_curveTangentMode|1|_thisCurve_ix_inSpline|0|_lengthRecursive_cached|2.5");
}

TEST_F(EditedSpline, InsertAfterTheOnlyCurveContinuesFromItsEnd) {
  spline->InsertCurve(1);
  ASSERT_EQ(spline->curves_count(), 2);
  // The new points equal the default ones shifted by the old end (4, 0, -4), except the first,
  // which sits on the joint instead of at (5, 0, -5).
  const auto& p = spline->getCurve(1)->controlPoints();
  EXPECT_EQ(p[0], glm::vec3(4, 0, -4));
  EXPECT_EQ(p[1], glm::vec3(6, 0, -6));
  EXPECT_EQ(p[2], glm::vec3(7, 0, -7));
  EXPECT_EQ(p[3], glm::vec3(8, 0, -8));
  EXPECT_EQ(spline->getCurve(0)->controlPoints()[3], glm::vec3(4, 0, -4));  // the stitch moved nothing
  EXPECT_EQ(spline->getCurve(1)->thisCurve_ix_inSpline(), 1);
  EXPECT_NEAR(spline->getCurve(1)->lengthRecursive_cached(), 4 * std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(spline->spline_totalCachedLength(), 7 * std::sqrt(2.0f), 1e-5f);
}

TEST_F(EditedSpline, InsertAtTheFrontPrecedesTheFirstCurveAndReindexes) {
  Tarnwick_CubicCurve* old = spline->getCurve(0);
  spline->InsertCurve(-4);  // held to 0
  ASSERT_EQ(spline->curves_count(), 2);
  // The existing curve object is moved up in the list and not copied, so pointers to it stay good.
  EXPECT_EQ(spline->getCurve(1), old);
  EXPECT_EQ(old->thisCurve_ix_inSpline(), 1);
  EXPECT_EQ(spline->getCurve(0)->thisCurve_ix_inSpline(), 0);
  EXPECT_EQ(spline->getCurve(0)->controlPoints()[0], glm::vec3(2, 0, -2));
  EXPECT_EQ(spline->getCurve(0)->controlPoints()[3], old->controlPoints()[0]);
}

TEST_F(EditedSpline, DeleteJoinsTheNeighboursAtTheMidpointOfTheirFormerEnds) {
  spline->InsertCurve(1);
  spline->InsertCurve(2);
  ASSERT_EQ(spline->curves_count(), 3);
  Tarnwick_CubicCurve* first = spline->getCurve(0);
  Tarnwick_CubicCurve* last = spline->getCurve(2);
  // Copies, because the deletion changes the control points of both neighbours.
  const auto a = first->controlPoints();
  const auto b = last->controlPoints();
  engine::GameObject* middleObject = &spline->getCurve(1)->gameObject();
  spline->DeleteCurve(1);
  ASSERT_EQ(spline->curves_count(), 2);
  EXPECT_FALSE(middleObject->alive());
  EXPECT_EQ(spline->getCurve(1), last);
  EXPECT_EQ(last->thisCurve_ix_inSpline(), 1);
  // The former ends are (4, 0, -4) and (8, 0, -8), so both neighbours now meet at (6, 0, -6). Each
  // handle next to the joint moves by the same amount as its end, which keeps the tangents as they
  // were.
  const glm::vec3 m = (a[3] + b[0]) * 0.5f;
  EXPECT_EQ(first->controlPoints()[3], m);
  EXPECT_EQ(last->controlPoints()[0], m);
  expectNear(first->controlPoints()[2], a[2] + (m - a[3]));
  expectNear(last->controlPoints()[1], b[1] + (m - b[0]));
  EXPECT_EQ(first->controlPoints()[0], a[0]);
  // Deleting with an index out of range does nothing, unlike InsertCurve and getCurve, which hold
  // the index to the valid range.
  spline->DeleteCurve(5);  // ignored
  spline->DeleteCurve(-1);
  EXPECT_EQ(spline->curves_count(), 2);
  EXPECT_NEAR(spline->spline_totalCachedLength(), first->lengthRecursive_cached() + last->lengthRecursive_cached(),
              1e-5f);
}

// The joint is stored twice, as the end of one curve and the start of the next, so moving one copy
// must move the other or the spline would tear. Both handles shift by the same (0, 3, 0).
TEST_F(EditedSpline, MovingAJointMovesBothCurvesAndTheirHandles) {
  spline->InsertCurve(1);
  Tarnwick_CubicCurve* c0 = spline->getCurve(0);
  Tarnwick_CubicCurve* c1 = spline->getCurve(1);
  const auto a = c0->controlPoints();
  const auto b = c1->controlPoints();
  const glm::vec3 to(4, 3, -4), d = to - a[3];
  c0->SetPoint_worldPos_andNeighborCurve(3, to, true);
  EXPECT_EQ(c0->controlPoints()[3], to);
  EXPECT_EQ(c1->controlPoints()[0], to);
  expectNear(c0->controlPoints()[2], a[2] + d);
  expectNear(c1->controlPoints()[1], b[1] + d);
}

TEST_F(EditedSpline, MovingAHandleMirrorsTheNeighbourHandleOnlyInMirrorMode) {
  spline->InsertCurve(1);
  Tarnwick_CubicCurve* c0 = spline->getCurve(0);
  Tarnwick_CubicCurve* c1 = spline->getCurve(1);
  const glm::vec3 joint = c0->controlPoints()[3];
  const glm::vec3 handle = joint + glm::vec3(-1, 2, 0);
  c0->SetPoint_worldPos_andNeighborCurve(2, handle, false);
  EXPECT_EQ(c0->controlPoints()[2], handle);
  // Mirroring goes through the joint: with the joint at (4, 0, -4) and the handle at (3, 2, -4),
  // the other handle lands at (5, -2, -4).
  expectNear(c1->controlPoints()[1], 2.0f * joint - handle);

  const glm::vec3 handle1 = joint + glm::vec3(0, 0, 3);
  c1->SetPoint_worldPos_andNeighborCurve(1, handle1, false);
  expectNear(c0->controlPoints()[2], 2.0f * joint - handle1);

  // The mode of the later curve governs the joint. The edit below is made on c0, whose own mode
  // still mirrors, and yet c1 keeps its handle.
  c1->setCurveTangentMode(CurveTangentMode::Split);
  const glm::vec3 before = c1->controlPoints()[1];
  c0->SetPoint_worldPos_andNeighborCurve(2, joint + glm::vec3(5, 5, 5), false);
  EXPECT_EQ(c1->controlPoints()[1], before);
}

}  // namespace
}  // namespace hw
