#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// What one finger looks like at the end of each input phase: its phase, or "-" when absent.
std::string phaseOf(const Input& in, int finger) {
  const Touch* t = in.touchById(finger);
  if (!t) return "-";
  switch (t->phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "still";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "cancelled";
  }
  return "?";
}

struct OneFrameEvents {
  const char* what;
  std::vector<InputEvent::Kind> firstFrame;  // all pushed before the first frame's input phase
  std::vector<std::string> phases;           // finger 1 after each of four frames
};

class FingerPhases : public ::testing::TestWithParam<OneFrameEvents> {};

TEST_P(FingerPhases, AFingerChangesPhaseAtMostOncePerFrame) {
  using K = InputEvent::Kind;
  const OneFrameEvents& c = GetParam();
  Input in;
  float x = 0;
  for (K k : c.firstFrame) in.push({k, 1, {x += 10, 0}, {}});
  std::vector<std::string> seen;
  for (int frame = 0; frame < 4; ++frame) {
    in.beginFrame();
    in.applyQueued();
    seen.push_back(phaseOf(in, 1));
  }
  EXPECT_EQ(seen, c.phases) << c.what;
}

using K = InputEvent::Kind;
INSTANTIATE_TEST_SUITE_P(
    Table, FingerPhases,
    ::testing::Values(
        OneFrameEvents{
            "a tap inside one frame is seen down, then up", {K::FingerDown, K::FingerUp}, {"began", "ended", "-", "-"}},
        OneFrameEvents{"a tap with moves still begins first",
                       {K::FingerDown, K::FingerMove, K::FingerUp},
                       {"began", "ended", "-", "-"}},
        OneFrameEvents{"down, up, down again takes three frames",
                       {K::FingerDown, K::FingerUp, K::FingerDown},
                       {"began", "ended", "began", "still"}},
        OneFrameEvents{"a cancel waits like an up", {K::FingerDown, K::FingerCancel}, {"began", "cancelled", "-", "-"}},
        OneFrameEvents{
            "a repeated down is ignored", {K::FingerDown, K::FingerDown}, {"began", "still", "still", "still"}}));

TEST(Input, TheDeferredUpKeepsThePositionOfItsOwnEvent) {
  Input in;
  in.fingerDown(1, {10, 10});
  in.fingerUp(1, {30, 40});
  in.beginFrame();
  in.applyQueued();
  EXPECT_EQ(in.touchById(1)->position, glm::vec2(10, 10));
  in.beginFrame();
  in.applyQueued();
  ASSERT_NE(in.touchById(1), nullptr);
  EXPECT_EQ(in.touchById(1)->position, glm::vec2(30, 40));
  EXPECT_EQ(in.touchById(1)->deltaPosition, glm::vec2(20, 30));
}

// Events that wait for a later frame keep their order among themselves and stay ahead of what is
// pushed after them, for several fingers at once and for more events than one frame usually has.
TEST(Input, WaitingEventsKeepTheirOrderAcrossFingersAndFrames) {
  Input in;
  auto frame = [&](std::initializer_list<int> fingers) {
    in.beginFrame();
    in.applyQueued();
    std::string row;
    for (int f : fingers) row += phaseOf(in, f) + " ";
    return row;
  };
  in.fingerDown(1, {1, 0});
  in.fingerDown(2, {2, 0});
  in.fingerUp(1, {1, 5});
  in.fingerMove(2, {2, 5});
  in.fingerDown(1, {1, 9});
  in.fingerUp(2, {2, 9});
  EXPECT_EQ(frame({1, 2}), "began began ");
  in.fingerDown(3, {3, 0});  // pushed after the waiting events, taken with the first of them
  // Finger 2's move and up are one change: both land now; finger 1's second down waits again.
  EXPECT_EQ(frame({1, 2, 3}), "ended ended began ");
  EXPECT_EQ(in.touchById(2)->position, glm::vec2(2, 9));
  EXPECT_EQ(in.touchById(2)->deltaPosition, glm::vec2(0, 9));
  EXPECT_EQ(frame({1, 2, 3}), "began - still ");
  EXPECT_EQ(in.touchById(1)->position, glm::vec2(1, 9));
  EXPECT_EQ(frame({1, 2, 3}), "still - still ");

  // Twelve taps of twelve fingers in one frame: all begin, then all end, then all are gone.
  Input many;
  for (int f = 10; f < 22; ++f) {
    many.fingerDown(f, {float(f), 0});
    many.fingerUp(f, {float(f), 1});
  }
  std::vector<int> seen;
  for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
    many.beginFrame();
    many.applyQueued();
    int began = 0, ended = 0;
    for (const Touch& t : many.touches()) (t.phase == TouchPhase::Began ? began : ended) += 1;
    seen.push_back(began * 100 + ended);
  }
  EXPECT_EQ(seen, (std::vector<int>{1200, 12, 0}));
}

TEST(Input, AMouseClickInsideOneFrameIsSeenDownThenUp) {
  Input in;
  in.mouseDown(0, {5, 5});
  in.mouseUp(0, {6, 6});
  in.beginFrame();
  in.applyQueued();
  EXPECT_TRUE(in.mouseButtonDown(0));
  EXPECT_TRUE(in.mouseButton(0));
  EXPECT_FALSE(in.mouseButtonUp(0));
  in.beginFrame();
  in.applyQueued();
  EXPECT_FALSE(in.mouseButtonDown(0));
  EXPECT_TRUE(in.mouseButtonUp(0));
  EXPECT_FALSE(in.mouseButton(0));
  EXPECT_EQ(in.mousePosition(), glm::vec2(6, 6));
}

}  // namespace
}  // namespace engine
