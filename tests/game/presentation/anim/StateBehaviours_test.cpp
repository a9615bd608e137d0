// The single-rule state behaviours, attached through controller content and driven by the
// animator: which parameters each writes on entering and leaving a sub-state machine; the
// rollers' ranges; the progress observer; the movement speed.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/foundation/Core.h"
#include "game/foundation/GameInterfaces.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "tests/game/presentation/anim/anim_test_support.h"

namespace {

using engine::animation::Animator;

// "Outer" enters the sub-state machine "SM" (state "Inner") while "go" holds and leaves it
// through its exit when "go" clears. MACHINE and STATE are replaced by behaviour lists.
std::string controller(const std::string& machineBehaviours, const std::string& stateBehaviours) {
  // Setting "go" takes the animator from Outer into Inner, and clearing it leads back out through
  // the machine's exit. Inner lasts 2 s and does not loop, so the short visits made by the tests
  // end through the parameter and not through its length.
  std::string t = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "go", "type": "bool"}, {"name": "f", "type": "float"}, {"name": "i", "type": "int"},
                 {"name": "b", "type": "bool"}, {"name": "b2", "type": "bool"},
                 {"name": "AnimationProgress_Layer0", "type": "float"}],
  "layers": [{"stateMachine": {"defaultState": "Outer",
    "states": [{"name": "Outer", "loop": true, "transitions": [{"to": "SM", "conditions": [{"parameter": "go"}]}]}],
    "stateMachines": [{"name": "SM", "defaultState": "Inner", "behaviours": [MACHINE],
      "states": [{"name": "Inner", "length": 2, "behaviours": [STATE],
                  "transitions": [{"to": "exit", "conditions": [{"parameter": "go", "mode": "ifNot"}]}]}]}]}}]})";
  // The search is case sensitive, so names such as "stateMachine" and "states" are not taken for
  // the placeholders; 7 and 5 are the placeholders' lengths. MACHINE is filled first, so its text
  // must not contain STATE in capitals, or the second replacement would land inside it. An empty
  // argument leaves an empty behaviour list.
  t.replace(t.find("MACHINE"), 7, machineBehaviours);
  t.replace(t.find("STATE"), 5, stateBehaviours);
  return t;
}

enum class Kind { Float, Int, Bool };
// One parameter's expected writes. An empty optional is a claim of its own: the behaviour must
// leave the parameter alone at that moment.
struct Expect {
  const char* param;
  Kind kind;
  std::optional<float> onEnter;  ///< written on entering SM (none: untouched)
  std::optional<float> onExit;   ///< written on leaving SM
};
struct RuleCase {
  // Also becomes the name of the generated test, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* machineBehaviours;
  const char* stateBehaviours;
  std::vector<Expect> expects;
};

// Each kind comes back as a float, with bools as 1 or 0, so one table column can hold the expected
// values of all three.
float read(Animator& a, const Expect& e) {
  switch (e.kind) {
    case Kind::Float:
      return a.getFloat(e.param);
    case Kind::Int:
      return float(a.getInteger(e.param));
    case Kind::Bool:
      return a.getBool(e.param) ? 1.0f : 0.0f;
  }
  return 0;
}
// The reverse of read: ints are cut to whole numbers, and a bool is true for anything but 0.
void write(Animator& a, const Expect& e, float v) {
  switch (e.kind) {
    case Kind::Float:
      a.setFloat(e.param, v);
      break;
    case Kind::Int:
      a.setInteger(e.param, int(v));
      break;
    case Kind::Bool:
      a.setBool(e.param, v != 0);
      break;
  }
}

class SingleRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SingleRule, WritesItsParametersOnEnterAndExitOnly) {
  hw::registerPresentationAnimTypes();
  const RuleCase& c = GetParam();
  // Two runs with opposite sentinels, so an untouched parameter cannot pass for a written one.
  for (float sentinel : {0.0f, 1.0f}) {
    SCOPED_TRACE(sentinel);
    // A new world for each sentinel, so no parameter value or behaviour state carries over from
    // the first run.
    hw::test::GameWorld w;
    Animator* a = hw::test::makeAnimator(w.world, controller(c.machineBehaviours, c.stateBehaviours));
    ASSERT_TRUE(a);
    w.run();
    // Sentinels go in before "go" is set, so whatever differs after the next frame was written on
    // entering.
    for (const Expect& e : c.expects) write(*a, e, sentinel);
    a->setBool("go", true);
    w.run();
    ASSERT_EQ(a->currentStateInfo(0).name, "Inner");
    // Where no write is expected the sentinel itself must still be there. For ResetBool_OnSM_Exit
    // with sentinel 0, the reads are 0 on entering, 0 while inside and 1 on leaving.
    for (const Expect& e : c.expects) EXPECT_EQ(read(*a, e), e.onEnter.value_or(sentinel)) << e.param << " on enter";
    // The entry has just overwritten some parameters. Putting the sentinels back lets the
    // following frame reveal a write from an update, and later lets the exit be judged separately
    // from the entry.
    for (const Expect& e : c.expects) write(*a, e, sentinel);
    w.run();  // the state updates without writing
    for (const Expect& e : c.expects) EXPECT_EQ(read(*a, e), sentinel) << e.param << " while inside";
    a->setBool("go", false);
    w.run();
    // Without this check a transition that never happened would pass for a behaviour that writes
    // nothing on leaving.
    ASSERT_EQ(a->currentStateInfo(0).name, "Outer");
    for (const Expect& e : c.expects) EXPECT_EQ(read(*a, e), e.onExit.value_or(sentinel)) << e.param << " on exit";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleRule,
    ::testing::Values(
        RuleCase{"ToggleBool_while_SM_Works",
                 R"({"type": "ToggleBool_while_SM_Works", "fields": {"paramName": "b"}})",
                 "",
                 {{"b", Kind::Bool, 1, 0}}},
        RuleCase{"ResetBool_OnSM_EnterAndExit_true",
                 R"({"type": "ResetBool_OnSM_EnterAndExit", "fields": {"_paramName": "b", "_is_reset_to_true": true}})",
                 "",
                 {{"b", Kind::Bool, 1, 1}}},
        RuleCase{"ResetBool_OnSM_EnterAndExit_false",
                 R"({"type": "ResetBool_OnSM_EnterAndExit", "fields": {"_paramName": "b"}})",
                 "",
                 {{"b", Kind::Bool, 0, 0}}},
        RuleCase{"ResetBool_OnSM_Exit",
                 R"({"type": "ResetBool_OnSM_Exit", "fields": {"_paramName": "b", "_is_reset_to_true": true}})",
                 "",
                 {{"b", Kind::Bool, std::nullopt, 1}}},
        RuleCase{
            "ResetBool_OnStateEnter_SMBehavior",
            "",
            R"({"type": "ResetBool_OnStateEnter_SMBehavior", "fields": {"_paramName": "b", "_is_reset_to_true": true}})",
            {{"b", Kind::Bool, 1, std::nullopt}}},
        RuleCase{"ResetBool_OnStateEnter_SMBehavior_onMachine",  // a machine's behaviours see its states' enters
                 R"({"type": "ResetBool_OnStateEnter_SMBehavior", "fields": {"_paramName": "b"}})",
                 "",
                 {{"b", Kind::Bool, 0, std::nullopt}}},
        RuleCase{"ResetInt_OnStateEnter_SMBehavior",
                 "",
                 R"({"type": "ResetInt_OnStateEnter_SMBehavior", "fields": {"_paramName": "i", "_value_onReset": 5}})",
                 {{"i", Kind::Int, 5, std::nullopt}}},
        RuleCase{"ResetInt_OnStateMachineExit",
                 R"({"type": "ResetInt_OnStateMachineExit", "fields": {"_paramName": "i", "_value_onReset": -2}})",
                 "",
                 {{"i", Kind::Int, std::nullopt, -2}}},
        RuleCase{"ParamTweekerSMBehavior",
                 "",
                 R"({"type": "ParamTweekerSMBehavior", "fields": {"floats_to_zero_onEnter": ["f"],
                     "ints_to_zero_onEnter": ["i"], "bools_to_false_onEnter": ["b", "b2"], "bools_to_true_onEnter": ["b2"]}})",
                 {{"f", Kind::Float, 0, std::nullopt},
                  {"i", Kind::Int, 0, std::nullopt},
                  {"b", Kind::Bool, 0, std::nullopt},
                  {"b2", Kind::Bool, 1, std::nullopt}}},  // the true list comes last
        RuleCase{"ParamTweekerSMBehavior_noLists",
                 "",
                 R"({"type": "ParamTweekerSMBehavior"})",
                 {{"f", Kind::Float, std::nullopt, std::nullopt}}},
        RuleCase{"RndSpacedAudio_PlayerSMBehavior",
                 R"({"type": "RndSpacedAudio_PlayerSMBehavior"})",
                 R"({"type": "RndSpacedAudio_PlayerSMBehavior"})",
                 {{"b", Kind::Bool, std::nullopt, std::nullopt}, {"i", Kind::Int, std::nullopt, std::nullopt}}},
        RuleCase{"Comment_SMBehavior",
                 R"({"type": "Comment_SMBehavior"})",
                 R"({"type": "Comment_SMBehavior"})",
                 {{"b", Kind::Bool, std::nullopt, std::nullopt}, {"f", Kind::Float, std::nullopt, std::nullopt}}}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

// Rollers ----------------------------------------------------------------------------------------

struct RollerWorld : hw::test::GameWorld {
  Animator* a = nullptr;
  // The animator is made in the body and not in its initializer, because the behaviour types have
  // to be registered before the controller naming them is built. The closing frame leaves the
  // animator settled in Outer, ready for the first visit.
  explicit RollerWorld(const std::string& stateBehaviour) {
    hw::registerPresentationAnimTypes();
    a = hw::test::makeAnimator(world, controller("", stateBehaviour));
    run();
  }
  /// Enters and leaves the sub-state machine once; the rolled values after entering.
  std::pair<float, int> visit() {
    a->setBool("go", true);
    run();
    // Read while still inside, before the way out can touch the parameters. The visit ends with
    // "go" cleared, so the next call enters the machine again and causes a new roll.
    std::pair<float, int> v{a->getFloat("f"), a->getInteger("i")};
    a->setBool("go", false);
    run();
    return v;
  }
};

TEST(RndFloatParamRoller_SMBehavior, RollsInStepsOfATenThousandthBelowTheMaximum) {
  engine::Random::shared().seed(7);
  RollerWorld w(
      R"({"type": "RndFloatParamRoller_SMBehavior", "fields": {"_maxValue": 0.0005, "_RndFloatParam_Name": "f"}})");
  std::set<int> seen;
  for (int n = 0; n < 60; ++n) {
    float v = w.visit().first;
    // Turns the value back into its step number. Rounding is needed because a float such as 0.0003
    // may lie just below its step, and truncation would then give 2 in place of 3.
    int k = int(std::lround(v * 10000));
    EXPECT_NEAR(v, k * 0.0001f, 1e-7);
    seen.insert(k);
  }
  // A maximum of 0.0005 spans five steps, 0 to 4; step 5, the maximum itself, must not appear.
  // Sixty rolls from a fixed seed are enough to meet all five.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(RndFloatParamRoller_SMBehavior, AMaximumOfOneHalfStaysBelowOneHalf) {
  engine::Random::shared().seed(11);
  RollerWorld w(
      R"({"type": "RndFloatParamRoller_SMBehavior", "fields": {"_maxValue": 0.5, "_RndFloatParam_Name": "f"}})");
  // The bounds start crossed, so the first roll replaces both of them.
  float lo = 1, hi = 0;
  for (int n = 0; n < 200; ++n) {
    float v = w.visit().first;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 0);
  // The highest step below 0.5 is 4999, or 0.4999, and the small addition allows for float
  // rounding. The check against 0.4 shows that the rolls really use the upper part of the range.
  EXPECT_LE(hi, 0.4999f + 1e-6f);
  EXPECT_GT(hi, 0.4f);
}

TEST(RndIntParamRoller_SMBehavior, RollsFromZeroToTheMaximumInclusive) {
  engine::Random::shared().seed(3);
  RollerWorld w(
      R"({"type": "RndIntParamRoller_SMBehavior", "fields": {"_maxRandomNumberInclusive": 3, "_RndIntParam_Name": "i"}})");
  std::set<int> seen;
  for (int n = 0; n < 100; ++n) seen.insert(w.visit().second);
  // Unlike the float roller's maximum, this one can be rolled: 3 gives the four values 0 to 3.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(RndIntParamRoller_SMBehavior, OnlyOnceRollsOncePerAnimatedObject) {
  engine::Random::shared().seed(5);
  RollerWorld w(
      R"({"type": "RndIntParamRoller_SMBehavior", "fields": {"_maxRandomNumberInclusive": 1000, "_RndIntParam_Name": "i", "_onlyOnce": true}})");
  // This visit uses up the single roll, so the visits in the loop below must leave the parameter
  // alone.
  int first = w.visit().second;
  for (int n = 0; n < 5; ++n) {
    // Rolls lie between 0 and 1000, so -1 cannot come from one; reading it back after a visit
    // proves that nothing was written.
    w.a->setInteger("i", -1);
    EXPECT_EQ(w.visit().second, -1) << "rolled again";
  }
  // Another animated object with the same controller has its own behaviour instance.
  Animator* other = hw::test::makeAnimator(w.world, controller("", R"({"type": "RndIntParamRoller_SMBehavior",
      "fields": {"_maxRandomNumberInclusive": 1000, "_RndIntParam_Name": "i", "_onlyOnce": true}})"));
  // The same sentinel on the second animator: any value from 0 up shows that it rolled, although
  // the first object's roll is spent.
  other->setInteger("i", -1);
  w.run();
  other->setBool("go", true);
  w.run();
  EXPECT_GE(other->getInteger("i"), 0);
  (void)first;
}

// Progress and speed -----------------------------------------------------------------------------

TEST(StateProgressObserver_SMBehavior, PublishesTheStatesNormalizedTimeEveryUpdate) {
  hw::registerPresentationAnimTypes();
  hw::test::GameWorld w;
  Animator* a = hw::test::makeAnimator(w.world, controller("", R"({"type": "StateProgressObserver_SMBehavior"})"));
  w.run();
  a->setBool("go", true);
  w.run();
  float entered = a->getFloat("AnimationProgress_Layer0");
  // One frame is 1/60 s of a 2 s state, about 0.008, so the bound leaves room for roughly two
  // frames of progress.
  EXPECT_LT(entered, 0.02f);
  w.run(60);  // the state lasts 2 s
  EXPECT_NEAR(a->getFloat("AnimationProgress_Layer0"), a->currentStateInfo(0).normalizedTime, 1e-6);
  // 60 frames are one second, half of the state's length. The check before this one compares with
  // the animator's own time and would also pass if the state stood still; this one shows that it
  // advances.
  EXPECT_NEAR(a->getFloat("AnimationProgress_Layer0"), entered + 0.5f, 0.02f);
}

TEST(AnimSpeedMovementSMBehavior, MapsTheMovementSpeedOntoTheParameterAndWritesNothingWhilePaused) {
  hw::registerPresentationAnimTypes();
  hw::test::GameWorld w;
  Animator* a = hw::test::makeAnimator(w.world, controller("", R"({"type": "AnimSpeedMovementSMBehavior",
      "fields": {"_speedOne_magnitudeValue": 4, "_speedZero_magnitudeValue": 2, "parameter_to_change": "f"}})"));
  auto* mover = w.world.createObject("mover")->addComponent<hw::test::UpdateCaller>();
  float perFrame = 0;
  // Moves the animated object and not the mover's own, by a fixed step in each update. perFrame is
  // captured by reference, so the test changes the speed simply by assigning to it.
  mover->fn = [&] { a->transform().setPosition(a->transform().position() + glm::vec3(perFrame, 0, 0)); };
  w.run();
  a->setBool("go", true);
  // These frames pass without movement, so the animator is inside the state before the speed is
  // raised.
  w.run(2);
  perFrame = 3.0f / 60;  // 3 units per second: (3 - 2) / (4 - 2)
  w.run(3);
  EXPECT_NEAR(a->getFloat("f"), 0.5f, 1e-3);
  // 6 units per second give (6 - 2) / (4 - 2) = 2.
  perFrame = 6.0f / 60;  // not clamped above 1
  w.run(2);
  EXPECT_NEAR(a->getFloat("f"), 2.0f, 1e-3);
  hw::Core::PauseGame(true);
  // Even at a standstill the mapping gives (0 - 2) / 2 = -1, so no speed can produce -7, and
  // finding it unchanged after three frames shows that nothing was written.
  a->setFloat("f", -7);
  w.run(3);
  EXPECT_EQ(a->getFloat("f"), -7);
  // The pause was set by a static call and not through w, so it is lifted here before the test
  // ends.
  hw::Core::PauseGame(false);
}

}  // namespace

namespace {

// The test controller with the ability animation parameter the behaviour resets.
std::string abilityController() {
  // The reset value is 5, which the two tests below rely on: one holds 5 when the machine is left,
  // the other 4.
  std::string t = controller(R"({"type": "OnAbil_StateMachine_EnterExit", "fields": {"_reset_ifValueEquals": 5}})", "");
  const std::string first = R"("parameters": [)";
  // Goes in directly behind the opening bracket of the parameter list; the comma at its end is
  // needed because other parameters follow.
  t.insert(t.find(first) + first.size(), R"({"name": "Abil Anim_id int", "type": "int"}, )");
  return t;
}

// A stand-in for a character's ability brain: records the hook calls it hears.
class FakeBrain : public engine::Component, public hw::I_AbilityAnimationHooks {
 public:
  // One list for both hooks keeps the order of the calls: '+' marks an entry and '-' an exit, each
  // with the hash it was given.
  std::vector<std::pair<char, int>> calls;
  void OnAbilAnim_SM_enter(int hash) override { calls.push_back({'+', hash}); }
  void OnAbilAnim_SM_exit(int hash) override { calls.push_back({'-', hash}); }
};

TEST(OnAbil_StateMachine_EnterExit, TellsTheBrainOnAParentOfEntryAndExitAndResetsTheAnimId) {
  hw::registerPresentationAnimTypes();
  hw::test::GameWorld w;
  Animator* a = hw::test::makeAnimator(w.world, abilityController());
  auto* character = w.world.createObject("character");
  auto* brain = character->addComponent<FakeBrain>();
  // The brain sits on the parent while the behaviour runs on the child's animator, so the hooks
  // are heard only if the search goes up the hierarchy. The link is made before the first frame.
  a->gameObject().setParent(character);
  w.run();
  a->setInteger("Abil Anim_id int", 5);
  a->setBool("go", true);
  w.run(2);
  // Exactly one call after two frames: the entry is reported once and not again while the state
  // goes on updating. The assertion also guards the element access below.
  ASSERT_EQ(brain->calls.size(), 1u);
  EXPECT_EQ(brain->calls[0].first, '+');
  a->setBool("go", false);
  w.run(2);
  ASSERT_EQ(brain->calls.size(), 2u);
  EXPECT_EQ(brain->calls[1].first, '-');
  // The exit must carry the same hash as the entry, so a listener can pair the two; the test does
  // not fix the number itself.
  EXPECT_EQ(brain->calls[1].second, brain->calls[0].second);
  EXPECT_EQ(a->getInteger("Abil Anim_id int"), 0);
}

TEST(OnAbil_StateMachine_EnterExit, WithoutABrainOnlyResetsTheParameter) {
  hw::registerPresentationAnimTypes();
  hw::test::GameWorld w;
  Animator* a = hw::test::makeAnimator(w.world, abilityController());
  w.run();
  a->setInteger("Abil Anim_id int", 4);  // not the value to reset
  a->setBool("go", true);
  w.run(2);
  a->setBool("go", false);
  w.run(2);
  // The machine was entered and left with no hook listener anywhere above the animator, and 4
  // differs from the reset value 5, so it stays.
  EXPECT_EQ(a->getInteger("Abil Anim_id int"), 4);
}

}  // namespace
