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

}  // namespace
}  // namespace engine
