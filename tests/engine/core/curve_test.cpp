/*
 * Checks Curve against worked values and against plain vectors of keys. Most tests build a key
 * vector, hand the curve a copy of it, then copy, move, assign or reset the curve, read the keys
 * back with keysOf and compare them through sameKeys. Short curves keep their keys inside the
 * object and longer ones outside it, so the loops run over sizes on both sides of that limit,
 * where an operation has to change from one kind of storage to the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/curve.h"

namespace engine {
namespace {

std::vector<Keyframe> keysOf(const Curve& c) { return {c.keys().begin(), c.keys().end()}; }

// Compares exactly, without a tolerance, because copying or moving keys must not recompute them.
bool sameKeys(const std::vector<Keyframe>& a, const std::vector<Keyframe>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].inTangent != b[i].inTangent ||
        a[i].outTangent != b[i].outTangent)
      return false;
  return true;
}

/// Curves of 0 to 7 keys, so every test crosses the inline / heap boundary both ways.
std::vector<Keyframe> rampKeys(int n, float scale = 1) {
  std::vector<Keyframe> keys;
  // Key 3 at scale 2 has time 3, value 18 and tangents 1.5 and -1, so a field that is lost or
  // swapped shows up.
  for (int i = 0; i < n; ++i)
    keys.push_back({static_cast<float>(i), scale * static_cast<float>(i * i), 0.5f * static_cast<float>(i), -1});
  return keys;
}

TEST(Curve, EvaluatesHermiteBetweenKeysAndHoldsTheEndsOutside) {
  const Curve c({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, -1, 2, 2}});
  struct Row {
    float t, want;
  } rows[] = {
      {-5, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {3, -1}, {9, -1},
      // s = 0.5 between (1, 1, out 0) and (3, -1, in 2), dt = 2: h00 + h01 * -1 + h11 * 2 * 2
      {2, 0.5f * 1 + 0.5f * -1 + (0.125f - 0.25f) * 2 * 2},
  };
  // The computed row comes to 0.5 - 0.5 - 0.125 * 4 = -0.5. Leaving the tangent unscaled by dt
  // would give -0.25.
  for (const Row& r : rows) EXPECT_FLOAT_EQ(c.evaluate(r.t), r.want) << r.t;
  EXPECT_EQ(Curve().evaluate(3), 0);
  EXPECT_FLOAT_EQ(Curve::constant(4).evaluate(-1), 4);
  EXPECT_FLOAT_EQ(Curve::constant(4).evaluate(10), 4);
  const Curve line = Curve::linear(1, 2, 3, 6);
  for (float t : {1.0f, 1.5f, 2.0f, 2.75f, 3.0f}) EXPECT_NEAR(line.evaluate(t), 2 + 2 * (t - 1), 1e-5f) << t;
}

TEST(Curve, KeysComeInTimeOrderWithTiesInTheOrderGiven) {
  for (int n = 0; n <= 7; ++n) {
    std::vector<Keyframe> given;
    // The integer division makes the ties: for n = 5 the times are 2, 2, 1, 1, 0. The value
    // records the position in the input, so rising values within a tie mean the given order was
    // kept.
    for (int i = 0; i < n; ++i) given.push_back({static_cast<float>((n - i) / 2), static_cast<float>(i), 0, 0});
    const Curve c{std::vector<Keyframe>(given)};
    ASSERT_EQ(c.keys().size(), given.size());
    for (size_t i = 1; i < c.keys().size(); ++i) {
      EXPECT_LE(c.keys()[i - 1].time, c.keys()[i].time);
      if (c.keys()[i - 1].time == c.keys()[i].time) {
        EXPECT_LT(c.keys()[i - 1].value, c.keys()[i].value);
      }
    }
    if (n > 0) {
      EXPECT_EQ(c.firstTime(), c.keys().front().time);
      EXPECT_EQ(c.lastTime(), c.keys().back().time);
    }
  }
  Curve added;
  // Keys added one at a time must land in time order as well. The two at time 1 are identical, so
  // this part checks the times alone.
  for (float t : {3.0f, 1.0f, 2.0f, 0.0f, 1.0f}) added.addKey({t, t * 10, 0, 0});
  std::vector<float> times;
  for (const Keyframe& k : added.keys()) times.push_back(k.time);
  EXPECT_EQ(times, (std::vector<float>{0, 1, 1, 2, 3}));
}

TEST(Curve, ShortCurvesHoldTheirKeysInsideAndCopiesOfThemToo) {
  const Curve one = Curve::constant(2);
  const Curve two = Curve::linear(0, 0, 1, 1);
  for (const Curve* c : {&one, &two}) {
    EXPECT_EQ(c->capacity(), Curve::kInlineKeys);
    const Curve copy = *c;
    EXPECT_EQ(copy.capacity(), Curve::kInlineKeys);
    EXPECT_TRUE(sameKeys(keysOf(copy), keysOf(*c)));
    // The copy's keys are its own.
    EXPECT_NE(copy.keys().data(), c->keys().data());
  }
  Curve grown;
  grown.addKey({0, 1, 0, 0});
  grown.addKey({1, 2, 0, 0});
  EXPECT_EQ(grown.capacity(), Curve::kInlineKeys);
  // The third key no longer fits inside, so the two already held have to survive the move to
  // larger storage.
  grown.addKey({2, 3, 0, 0});
  EXPECT_GT(grown.capacity(), Curve::kInlineKeys);
  EXPECT_TRUE(sameKeys(keysOf(grown), {{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}}));
}

TEST(Curve, CopiesMovesAndAssignmentsKeepEveryKeyAcrossSizes) {
  for (int from = 0; from <= 7; ++from)
    for (int to = 0; to <= 7; ++to) {
      // The scales differ so that stale keys can be told apart: key 2 has value 4 in src and -12
      // in dst.
      const std::vector<Keyframe> src = rampKeys(from, 1), dst = rampKeys(to, -3);
      const Curve source{std::vector<Keyframe>(src)};
      Curve target{std::vector<Keyframe>(dst)};
      target = source;
      EXPECT_TRUE(sameKeys(keysOf(target), src)) << from << " -> " << to;
      EXPECT_TRUE(sameKeys(keysOf(source), src));

      Curve moved{std::vector<Keyframe>(dst)};
      // Giving away a copy leaves source whole for the comparison at the end of the loop.
      Curve giver = source;
      moved = std::move(giver);
      EXPECT_TRUE(sameKeys(keysOf(moved), src)) << from << " -> " << to;
      EXPECT_TRUE(giver.empty());  // NOLINT(bugprone-use-after-move): a moved-from curve is empty
      giver = moved;               // and usable
      EXPECT_TRUE(sameKeys(keysOf(giver), src));

      Curve constructed(std::move(moved));
      EXPECT_TRUE(sameKeys(keysOf(constructed), src));
      EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
      // Equal keys must give bit-equal results. The times fall before the first key, between keys,
      // and at 6, which is the last key of the longest curve and past the end of the shorter ones.
      for (float t : {-1.0f, 0.25f, 1.5f, 2.5f, 6.0f}) EXPECT_EQ(constructed.evaluate(t), source.evaluate(t));
    }
}

TEST(Curve, AssigningNoMoreKeysThanTheRoomReusesItAndSelfAssignmentKeepsTheKeys) {
  Curve c{rampKeys(6)};
  c = Curve{rampKeys(3, 2)};
  c = Curve::constant(5);  // a move: takes the other's storage
  EXPECT_TRUE(sameKeys(keysOf(c), {{0, 5, 0, 0}}));

  Curve reuse{rampKeys(6)};
  // The address and capacity are taken before the assignment, since an unchanged pair afterwards
  // is what proves the storage was reused.
  const Keyframe* room = reuse.keys().data();
  const uint32_t capacity = reuse.capacity();
  const Curve three{rampKeys(3, 2)};
  reuse = three;
  EXPECT_EQ(reuse.keys().data(), room);
  EXPECT_EQ(reuse.capacity(), capacity);
  EXPECT_TRUE(sameKeys(keysOf(reuse), rampKeys(3, 2)));
  // One key would fit inside the object, yet the curve stays in the room it already has.
  reuse.setKeys(std::vector<Keyframe>{{1, 1, 0, 0}});
  EXPECT_EQ(reuse.keys().data(), room);
  EXPECT_FLOAT_EQ(reuse.evaluate(7), 1);

  for (int n = 0; n <= 7; ++n) {
    Curve self{rampKeys(n)};
    const Curve& alias = self;
    self = alias;
    EXPECT_TRUE(sameKeys(keysOf(self), rampKeys(n))) << n;
    // Keys given from the curve's own storage, fewer or the same.
    self.setKeys(self.keys().subspan(n > 0 ? 1 : 0));
    // The span passed to setKeys points into the storage being overwritten. For n = 3, keys 1 and
    // 2 shift down over key 0; for n = 1 the span is empty and so is the result.
    std::vector<Keyframe> rest = rampKeys(n);
    if (!rest.empty()) rest.erase(rest.begin());
    EXPECT_TRUE(sameKeys(keysOf(self), rest)) << n;
  }
}

}  // namespace
}  // namespace engine
