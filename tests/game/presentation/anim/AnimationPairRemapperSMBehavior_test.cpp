// The phase remapper: the piecewise-linear lookup, and when it writes during a transition.
#include <gtest/gtest.h>

#include <vector>

#include <glm/glm.hpp>

#include "game/presentation/anim/AnimationPairRemapperSMBehavior.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "tests/game/presentation/anim/anim_test_support.h"

namespace {

using Remapper = hw::AnimationPairRemapperSMBehavior;
using engine::animation::Animator;
using engine::animation::StateInfo;

struct LookupCase {
  // In each point x is the source state's phase and y the destination's phase at that moment.
  std::vector<glm::vec2> points;
  float t;
  float expected;
};

class RemapLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(RemapLookup, GivesTheInterpolatedDestinationPhase) {
  Remapper::AnimPairRemap r;
  r._remappedPercentages = GetParam().points;
  EXPECT_NEAR(r.remapped(GetParam().t), GetParam().expected, 1e-5);
}

// The first row: 0.75 lies half way between the points at 0.5 and 1, so the result is half way
// from 0.25 to 1, which is 0.625. In the row whose points end at 1.5, 0.5 + 0.75 gives 1.25,
// reduced to 0.25. In the row starting at 0.2, the lower point is (0, 0), so 0.1 is half way to
// (0.2, 0.4) and gives 0.2.
INSTANTIATE_TEST_SUITE_P(
    Table, RemapLookup,
    ::testing::Values(LookupCase{{{0, 0}, {0.5f, 0.25f}, {1, 1}}, 0.75f, 0.625f},
                      LookupCase{{{0, 0}, {0.5f, 0.25f}, {1, 1}}, 0.25f, 0.125f},
                      LookupCase{{{1, 1}, {0.5f, 0.25f}, {0, 0}}, 0.75f, 0.625f},      // unsorted points
                      LookupCase{{{0, 0}, {1, 1}}, 0.3f, 0.3f},                        // identity
                      LookupCase{{{0, 0}, {0.5f, 0.8f}, {1, 1}}, 0.5f, 0.8f},          // a point at t is lo
                      LookupCase{{{0, 0.5f}, {1, 1.5f}}, 0.75f, 0.25f},                // result reduced to 0..1
                      LookupCase{{{0.2f, 0.4f}, {0.6f, 0.8f}}, 0.1f, 0.2f},            // lo stays (0, 0)
                      LookupCase{{{0, 0}, {0.4f, 0.4f}, {0.4f, 0.9f}}, 0.4f, 0.9f}));  // lo is the last point at t

// The long transition duration keeps Walk to Run under way while the tests work inside it. No
// transition leads to Other, so its record must never write.
const char* kController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "run", "type": "bool"}, {"name": "runPhase", "type": "float"},
                 {"name": "otherPhase", "type": "float"}, {"name": "offset", "type": "float"}],
  "layers": [{"stateMachine": {"defaultState": "Walk", "states": [
    {"name": "Walk", "loop": true, "behaviours": [{"type": "AnimationPairRemapperSMBehavior", "fields": {
       "_animPairsRemap": [{"_destinationStateName": "Run", "_destinationStateParameter": "runPhase",
                            "_remappedPercentages": [[0, 0], [0.5, 0.25], [1, 1]]}]}}],
     "transitions": [{"to": "Run", "conditions": [{"parameter": "run"}], "duration": 5}]},
    {"name": "Run", "loop": true},
    {"name": "Other", "loop": true}]}}]})";

// Two remappers are in play: one the animator builds from the controller and calls during frames,
// and the member below, which tests call by hand. The member's records keep their default points,
// under which a phase passes through unchanged.
class RemapInTransition : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::registerPresentationAnimTypes();
    animator = hw::test::makeAnimator(w.world, kController);
    ASSERT_TRUE(animator);
    w.run();
    // A phase lies in 0..1, so -1 shows that nothing was written.
    animator->setFloat("runPhase", -1);
    animator->setFloat("otherPhase", -1);
    remapper._animPairsRemap.resize(2);
    remapper._animPairsRemap[0]._destinationStateName = "Run";
    remapper._animPairsRemap[0]._destinationStateParameter = "runPhase";
    remapper._animPairsRemap[1]._destinationStateName = "Other";
    remapper._animPairsRemap[1]._destinationStateParameter = "otherPhase";
  }
  void startTransition() {
    animator->setBool("run", true);
    w.run();
    ASSERT_TRUE(animator->isInTransitionTo(0, "Run"));
    // The frame just run may have let the controller's own remapper write this parameter, so the
    // mark is put back before the member is tested.
    animator->setFloat("runPhase", -1);
  }
  // Calls the remapper directly with a made-up phase and runs no frame, so the controller's
  // remapper cannot write in between.
  void update(float normalizedTime) {
    StateInfo s = animator->currentStateInfo(0);
    s.normalizedTime = normalizedTime;
    remapper.onStateUpdate(*animator, s, 0);
  }
  hw::test::GameWorld w;
  Animator* animator = nullptr;
  Remapper remapper;
};

TEST_F(RemapInTransition, OnlyTheRecordOfTheTransitionsDestinationWrites) {
  remapper.onStateEnter(*animator, animator->currentStateInfo(0), 0);
  update(0.4f);
  EXPECT_EQ(animator->getFloat("runPhase"), -1) << "written outside a transition";
  startTransition();
  update(0.4f);
  EXPECT_NEAR(animator->getFloat("runPhase"), 0.4f, 1e-5);
  EXPECT_EQ(animator->getFloat("otherPhase"), -1);
}

TEST_F(RemapInTransition, ALoopingSourceInItsSecondPassAndTheOffsetParameter) {
  startTransition();
  // The whole passes are dropped: 1.3 counts as phase 0.3.
  update(1.3f);
  EXPECT_NEAR(animator->getFloat("runPhase"), 0.3f, 1e-5);
  remapper._offsetParamNameWhichAffectsMe = "offset";
  animator->setFloat("offset", 0.2f);
  // The offset parameter is added to the phase: 0.25 + 0.2 = 0.45.
  update(0.25f);
  EXPECT_NEAR(animator->getFloat("runPhase"), 0.45f, 1e-5);
}

TEST_F(RemapInTransition, WithoutContinuousRemapItWritesOncePerVisit) {
  remapper._isContinuousRemap_duringTransition = false;
  startTransition();
  update(0.1f);
  EXPECT_EQ(animator->getFloat("runPhase"), -1) << "a record made new counts as written until a state enter";
  remapper.onStateEnter(*animator, animator->currentStateInfo(0), 0);
  // The first update after the enter writes 0.1 and uses up the visit, so the one at 0.6 is
  // ignored. The next enter allows one more write.
  update(0.1f);
  update(0.6f);
  EXPECT_NEAR(animator->getFloat("runPhase"), 0.1f, 1e-5);
  remapper.onStateEnter(*animator, animator->currentStateInfo(0), 0);
  update(0.6f);
  EXPECT_NEAR(animator->getFloat("runPhase"), 0.6f, 1e-5);
}

TEST_F(RemapInTransition, TheAnimatorDrivesARemapperFromControllerContent) {
  animator->play("Walk", 0, 0.75f);
  w.run();
  animator->setBool("run", true);
  w.run(2);
  ASSERT_TRUE(animator->isInTransitionTo(0, "Run"));
  // The expected value comes from the phase Walk really has now, reduced to 0..1. The tolerance
  // leaves room for a small step between the write and this reading.
  float walk = animator->currentStateInfo(0).normalizedTime;
  Remapper::AnimPairRemap expected;
  expected._remappedPercentages = {{0, 0}, {0.5f, 0.25f}, {1, 1}};
  EXPECT_NEAR(animator->getFloat("runPhase"), expected.remapped(walk - std::floor(walk)), 0.02f);
  // Phase 0.75 maps to 0.625, so a value above 0.6 shows that the lookup worked on a phase near
  // the one given to play, not on one near 0.
  EXPECT_GT(animator->getFloat("runPhase"), 0.6f);
}

}  // namespace
