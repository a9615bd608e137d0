// Parameter pulses: set at once, reset in the next frame, a new pulse ends the pending one, and
// the pulse outlives its owner but not its animator.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "game/presentation/anim/SelfResetting_AnimParam.h"
#include "tests/game/presentation/anim/anim_test_support.h"

namespace {

using engine::animation::Animator;

// Checks a pulse that writes a parameter at once and writes a second value in the next frame. The
// controller has one parameter of each kind, and a table runs the same two tests over float, int
// and bool by way of helpers that carry the values as floats. The remaining tests cover lifetime
// and overlap: a second pulse cancels the pending reset of the first, a pending reset survives the
// pulse object, and a destroyed animator ends it.
const char* kController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "f", "type": "float"}, {"name": "i", "type": "int"}, {"name": "b", "type": "bool"}],
  "layers": [{"stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "loop": true}]}}]})";

struct PulseWorld : hw::test::GameWorld {
  Animator* animator = hw::test::makeAnimator(world, kController);
};

enum class Kind { Float, Int, Bool };
struct PulseCase {
  Kind kind;
  const char* param;
  float switchTo, resetTo;
};

// Bools read as 1 or 0 and ints are widened, so one float comparison serves each kind; the table's
// values are exact as floats.
float read(Animator& a, const PulseCase& c) {
  switch (c.kind) {
    case Kind::Float:
      return a.getFloat(c.param);
    case Kind::Int:
      return float(a.getInteger(c.param));
    case Kind::Bool:
      return a.getBool(c.param) ? 1.0f : 0.0f;
  }
  return -1;
}
void toggle(hw::SelfResetting_AnimParam& p, const PulseCase& c, float switchTo, float resetTo) {
  switch (c.kind) {
    case Kind::Float:
      p.ToggleFloat(switchTo, resetTo);
      break;
    case Kind::Int:
      p.ToggleInt(int(switchTo), int(resetTo));
      break;
    case Kind::Bool:
      p.ToggleBool(switchTo != 0, resetTo != 0);
      break;
  }
}

class Pulse : public ::testing::TestWithParam<PulseCase> {};

TEST_P(Pulse, SetsAtOnceAndResetsInTheNextFrame) {
  const PulseCase& c = GetParam();
  PulseWorld w;
  hw::SelfResetting_AnimParam pulse(c.param, w.animator);
  w.run();
  toggle(pulse, c, c.switchTo, c.resetTo);
  EXPECT_EQ(read(*w.animator, c), c.switchTo);
  EXPECT_TRUE(pulse.pending());
  w.run();
  EXPECT_EQ(read(*w.animator, c), c.resetTo);
  EXPECT_FALSE(pulse.pending());
  w.run(3);
  EXPECT_EQ(read(*w.animator, c), c.resetTo);
}

TEST_P(Pulse, TwoPulsesInOneFrameEndWithTheSecondReset) {
  const PulseCase& c = GetParam();
  PulseWorld w;
  hw::SelfResetting_AnimParam pulse(c.param, w.animator);
  w.run();
  // The first pulse runs backwards, so its reset value is switchTo. Were its reset still alive and
  // last to run, the parameter would end at switchTo and the final check would fail.
  toggle(pulse, c, c.resetTo, c.switchTo);
  toggle(pulse, c, c.switchTo, c.resetTo);
  EXPECT_EQ(read(*w.animator, c), c.switchTo);
  w.run();
  EXPECT_EQ(read(*w.animator, c), c.resetTo);
}

// Bool appears in both directions, so a pulse that simply ended at false would fail the last row.
INSTANTIATE_TEST_SUITE_P(Kinds, Pulse,
                         ::testing::Values(PulseCase{Kind::Float, "f", 2.5f, -1}, PulseCase{Kind::Int, "i", 7, 3},
                                           PulseCase{Kind::Bool, "b", 1, 0}, PulseCase{Kind::Bool, "b", 0, 1}));

TEST(SelfResetting_AnimParam, ANewPulseEndsThePendingOneSoItsResetNeverHappens) {
  PulseWorld w;
  hw::SelfResetting_AnimParam pulse("i", w.animator);
  w.run();
  pulse.ToggleInt(5, 1);
  // In the next frame's update, before the first pulse's reset is due, a second pulse starts.
  w.world.createObject("caller")->addComponent<hw::test::UpdateCaller>()->fn = [&] {
    // The test for 5 makes the callback act once: after it has written 7, later frames no longer
    // match and start no further pulse.
    if (w.animator->getInteger("i") == 5) pulse.ToggleInt(7, 2);
  };
  // The first reset would write 1 in this frame. Seeing 7 shows it was cancelled, and the second
  // pulse's own reset to 2 follows one frame later.
  w.run();
  EXPECT_EQ(w.animator->getInteger("i"), 7) << "the first pulse's reset ran";
  w.run();
  EXPECT_EQ(w.animator->getInteger("i"), 2);
}

TEST(SelfResetting_AnimParam, APulseCompletesAfterItsOwnerIsGone) {
  PulseWorld w;
  w.run();
  auto pulse = std::make_unique<hw::SelfResetting_AnimParam>("f", w.animator);
  pulse->ToggleFloat(4, 0.5f);
  // The object goes before any frame has run, so the reset cannot depend on its members.
  pulse.reset();
  w.run();
  EXPECT_EQ(w.animator->getFloat("f"), 0.5f);
}

TEST(SelfResetting_AnimParam, APulseWhoseAnimatorIsDestroyedSkipsItsReset) {
  PulseWorld w;
  hw::SelfResetting_AnimParam pulse("b", w.animator);
  w.run();
  pulse.ToggleBool(true, false);
  w.world.destroy(&w.animator->gameObject());
  // Two frames take in both the animator's destruction and the moment the reset was due.
  w.run(2);
  EXPECT_FALSE(pulse.pending());
  pulse.ToggleBool(true, false);  // a dead animator: nothing to write, nothing pending
  EXPECT_FALSE(pulse.pending());
}

}  // namespace
