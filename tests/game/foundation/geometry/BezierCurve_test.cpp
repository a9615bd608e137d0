/*
 * Checks cubic curve evaluation and the recursive arc length that rests on splitting a curve in
 * half. The helper's points and derivatives are tested directly and then serve as the reference:
 * split halves are compared with its points, and depth 5 lengths with a Simpson integral of its
 * derivative. A parameterised suite repeats the length check over curves of different shapes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/geometry/BezierCurveHelper.h"
#include "game/foundation/geometry/CubicCurve_forLengths.h"

namespace hw {
namespace {

using Points = CubicCurve_forLengths::Points;

// Upper bound for the length tests: a Bezier curve is never longer than its control polygon, nor
// shorter than its chord.
float polygonLength(const Points& p) {
  return glm::length(p[1] - p[0]) + glm::length(p[2] - p[1]) + glm::length(p[3] - p[2]);
}

// Composite Simpson over |B'(t)| with many panels, in double.
double integratedLength(const Points& p, int panels = 20000) {
  // The helper takes a float parameter and returns floats, so only the summing runs in double.
  auto speed = [&](double t) {
    return static_cast<double>(
        glm::length(BezierCurveHelper::GetFirstDerivative_alongCurve(p[0], p[1], p[2], p[3], static_cast<float>(t))));
  };
  const double h = 1.0 / panels;
  double sum = speed(0) + speed(1);
  // The end points weigh 1, odd inner points 4 and even ones 2, so panels must be even. With two
  // panels the result is (speed(0) + 4 * speed(0.5) + speed(1)) / 6.
  for (int i = 1; i < panels; ++i) sum += speed(i * h) * (i % 2 ? 4 : 2);
  return sum * h / 3;
}

TEST(BezierCurveHelper, ParameterIsClampedToTheEnds) {
  const glm::vec3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 2);
  EXPECT_EQ(BezierCurveHelper::GetPoint_alongCurve(p0, p1, p2, p3, -0.5f), p0);
  EXPECT_EQ(BezierCurveHelper::GetPoint_alongCurve(p0, p1, p2, p3, 1.5f), p3);
  EXPECT_EQ(BezierCurveHelper::GetFirstDerivative_alongCurve(p0, p1, p2, p3, -1.0f),
            BezierCurveHelper::GetFirstDerivative_alongCurve(p0, p1, p2, p3, 0.0f));
  EXPECT_EQ(BezierCurveHelper::GetFirstDerivative_alongCurve(p0, p1, p2, p3, 0.0f), 3.0f * (p1 - p0));
  EXPECT_EQ(BezierCurveHelper::GetFirstDerivative_alongCurve(p0, p1, p2, p3, 1.0f), 3.0f * (p3 - p2));
}

TEST(BezierCurveHelper, MidpointIsTheWeightedMeanOfTheControlPoints) {
  const glm::vec3 p0(0, 0, 0), p1(0, 8, 0), p2(8, 8, 0), p3(8, 0, 0);
  const glm::vec3 mid = BezierCurveHelper::GetPoint_alongCurve(p0, p1, p2, p3, 0.5f);
  // The weights at one half are 1, 3, 3 and 1 over 8, so x = (3*8 + 8) / 8 = 4.
  EXPECT_FLOAT_EQ(mid.x, 4.0f);
  EXPECT_FLOAT_EQ(mid.y, 6.0f);  // (3*8 + 3*8) / 8
}

TEST(CubicCurve_forLengths, HalvesMeetAtTheCurveMidpointAndKeepTheEnds) {
  const Points p{glm::vec3(0, 0, 0), glm::vec3(1, 3, 0), glm::vec3(4, 3, 1), glm::vec3(5, 0, 0)};
  CubicCurve_forLengths A, B;
  CubicCurve_forLengths::SplitCurve_IntoTwoLengthCurves(p, {}, A, B);
  const glm::vec3 mid = BezierCurveHelper::GetPoint_alongCurve(p[0], p[1], p[2], p[3], 0.5f);
  EXPECT_EQ(A.controlPoints()[0], p[0]);
  EXPECT_EQ(B.controlPoints()[3], p[3]);
  EXPECT_EQ(A.controlPoints()[3], B.controlPoints()[0]);
  EXPECT_NEAR(glm::length(A.controlPoints()[3] - mid), 0.0f, 1e-6f);
  // The first half evaluated at t matches the whole curve at t / 2.
  const auto& a = A.controlPoints();
  const glm::vec3 q = BezierCurveHelper::GetPoint_alongCurve(a[0], a[1], a[2], a[3], 0.4f);
  EXPECT_NEAR(glm::length(q - BezierCurveHelper::GetPoint_alongCurve(p[0], p[1], p[2], p[3], 0.2f)), 0.0f, 1e-5f);
}

TEST(CubicCurve_forLengths, StraightSegmentWithHandlesAtThirdsMeasuresItsChord) {
  const glm::vec3 a(1, 2, 3), b(7, -1, 5);
  const Points p{a, a + (b - a) / 3.0f, a + 2.0f * (b - a) / 3.0f, b};
  // The handles lie on the chord in order, so chord and polygon agree; b - a = (6, -3, 2) has
  // length 7.
  EXPECT_NEAR(CubicCurve_forLengths({}, p).Recursive_CurveLength(5), glm::length(b - a), 1e-5f);
}

TEST(CubicCurve_forLengths, AllPointsEqualHaveLengthZero) {
  const glm::vec3 a(3, 3, 3);
  EXPECT_EQ(CubicCurve_forLengths({}, Points{a, a, a, a}).Recursive_CurveLength(5), 0.0f);
}

TEST(CubicCurve_forLengths, DepthZeroIsThePieceEstimate) {
  const Points p{glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, 0, 0)};
  const CubicCurve_forLengths c({}, p);
  // The estimate is the mean of the chord, 1, and the control polygon, 3, which gives 2.
  EXPECT_FLOAT_EQ(c.Recursive_CurveLength(0), (1.0f + 3.0f) * 0.5f);
  // A negative depth acts like zero: no split, just the estimate.
  EXPECT_FLOAT_EQ(c.Recursive_CurveLength(-2), c.Approx_CurveLength());
}

struct CurveCase {
  const char* name;
  Points points;
};

class ArcLength : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ArcLength, Depth5LengthMatchesFineIntegrationAndLiesBetweenChordAndPolygon) {
  const Points& p = GetParam().points;
  const float L = CubicCurve_forLengths({}, p).Recursive_CurveLength(5);
  const double exact = integratedLength(p);
  EXPECT_NEAR(L, exact, 1e-4 * exact + 1e-6) << GetParam().name;
  // The small factors here and below absorb float rounding. On the straight cases chord, curve and
  // polygon have the same length, so exact bounds could fail on the last bit.
  EXPECT_GE(L, glm::length(p[3] - p[0]) * (1 - 1e-6f));
  EXPECT_LE(L, polygonLength(p) * (1 + 1e-6f));
}

// The tight loop starts and ends at one point, so its chord is 0 and the lower bound says nothing
// there; the integral does the checking. Two cases are straight lines, one of them with very
// uneven speed.
INSTANTIATE_TEST_SUITE_P(
    Curves, ArcLength,
    ::testing::Values(
        CurveCase{"arch", {glm::vec3(0, 0, 0), glm::vec3(0, 4, 0), glm::vec3(4, 4, 0), glm::vec3(4, 0, 0)}},
        CurveCase{"s-bend 3d", {glm::vec3(0, 0, 0), glm::vec3(3, 5, -2), glm::vec3(-2, 1, 6), glm::vec3(4, 4, 4)}},
        CurveCase{"uneven handles",
                  {glm::vec3(0, 0, 0), glm::vec3(0.1f, 0, 0), glm::vec3(9, 0, 0), glm::vec3(10, 0, 0)}},
        CurveCase{"default new curve",
                  {glm::vec3(1, 0, -1), glm::vec3(2, 0, -2), glm::vec3(3, 0, -3), glm::vec3(4, 0, -4)}},
        CurveCase{"tight loop", {glm::vec3(0, 0, 0), glm::vec3(10, 10, 0), glm::vec3(-10, 10, 0), glm::vec3(0, 0, 0)}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "s-bend 3d"
      // becomes "s_bend_3d".
      std::string n = info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
}  // namespace hw
