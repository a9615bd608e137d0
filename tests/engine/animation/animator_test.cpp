// The animator: controllers from content text, transitions, sub-state machines, behaviours, Play.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/animation_events.h"
#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/core/fields.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

// StateBehaviour objects are made from the controller's content, so a test has no pointer to hand
// them and they reach the journal through this global. While it is null, Recorder and EnterCounter
// run without writing.
std::vector<std::string>* gCalls = nullptr;  // the recording behaviour's journal, set per test

// Writes down each callback in the order the animator makes it. The tag comes from content, so the
// entries of a behaviour on Idle and of one on the Abilities machine can be told apart in one
// journal.
class Recorder : public StateBehaviour {
 public:
  std::string tag;
  // The field name must match the key under "fields" in the controller text. This visit is how the
  // tag gets from content into the object.
  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "tag", tag); }
  void onStateEnter(Animator&, const StateInfo& s, int) override { log("enter " + std::string(s.name)); }
  void onStateExit(Animator& a, const StateInfo& s, int l) override {
    // Compares the state being left with what the layer calls current during the callback. An
    // ordinary transition has already moved on by then and gets no suffix; leaving Idle for Idle
    // finds equal hashes and gets "(self)".
    log("exit " + std::string(s.name) + (a.currentStateInfo(l).fullPathHash == s.fullPathHash ? " (self)" : ""));
  }
  void onStateMachineEnter(Animator&, int) override { log("sm enter"); }
  void onStateMachineExit(Animator&, int) override { log("sm exit"); }
  void log(const std::string& what) {
    if (gCalls) gCalls->push_back(tag + ": " + what);
  }
};

// The graph most tests here run on. Idle blends to Walk over 0.25 s, a trigger reaches Hit from
// any state but Hit itself, and a positive "Abil Anim_id int" enters the Abilities machine at
// Swing. Abilities lists no exit transitions of its own, so its exit lands back in the default
// state, Idle.
const char* kController = R"({
  "format": "hearthward.animator", "version": 1,
  // comments are allowed
  "parameters": [{"name": "moving", "type": "bool"}, {"name": "hit", "type": "trigger"},
                 {"name": "Abil Anim_id int", "type": "int"}, {"name": "speed", "type": "float", "default": 1}],
  "layers": [{"name": "Base Layer", "stateMachine": {
    "defaultState": "Idle",
    "anyStateTransitions": [{"to": "Hit", "conditions": [{"parameter": "hit"}], "canTransitionToSelf": false}],
    "states": [
      {"name": "Idle", "length": 1, "loop": true, "behaviours": [{"type": "Recorder", "fields": {"tag": "idle"}}],
       "transitions": [{"to": "Walk", "conditions": [{"parameter": "moving"}], "duration": 0.25},
                       {"to": "Abilities", "conditions": [{"parameter": "Abil Anim_id int", "mode": "greater", "threshold": 0}]}]},
      {"name": "Walk", "length": 1, "loop": true, "speedParameter": "speed",
       "transitions": [{"to": "Idle", "conditions": [{"parameter": "moving", "mode": "ifNot"}]}]},
      {"name": "Hit", "length": 0.5, "transitions": [{"to": "Idle", "exitTime": 1}]}
    ],
    "stateMachines": [{"name": "Abilities", "defaultState": "Swing",
      "behaviours": [{"type": "Recorder", "fields": {"tag": "abil"}}],
      "states": [{"name": "Swing", "length": 0.5, "transitions": [{"to": "exit", "exitTime": 1}]}]}]
  }}]
})";

// Gives each test its own world, a fresh parse of kController and one animator running it. Nothing
// has been stepped when a test body starts, so tests run a frame or call play before they look at
// states.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before fromText: a controller naming a behaviour type that is not registered is
    // reported as an error and comes back null.
    registerStateBehaviour<Recorder>("Recorder", "Tests");
    gCalls = &calls;
    engine::content::ContentReport report;
    controller = AnimatorControllers::fromText(kController, "test", report);
    // Prints each reported issue before the fatal check below ends the set-up, so a broken text
    // shows its reasons and not just a null controller.
    for (auto& i : report.issues) ADD_FAILURE() << i.line();
    ASSERT_TRUE(controller);
    animator = world.createObject("knight")->addComponent<Animator>();
    animator->setController(controller);
  }
  // Members are destroyed in reverse order, so the calls vector dies before the world and its
  // animators. Clearing the pointer first keeps a late callback from writing to a dead vector.
  void TearDown() override { gCalls = nullptr; }
  std::string state() { return std::string(animator->currentStateInfo(0).name); }

  // The driver holds a reference to the world, so the world must stay declared before it.
  engine::World world;
  engine::FixedStepDriver driver{world};
  AnimatorControllerPtr controller;
  Animator* animator = nullptr;
  std::vector<std::string> calls;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndBlendsIntoWalkOverTheDuration) {
  driver.runFrame();
  EXPECT_EQ(state(), "Idle");
  animator->setBool("moving", true);
  driver.runFrame();
  // A target state answers to its short name and to its full path with the layer in front; the
  // transition is under way after a single frame because the condition has no exit time to wait
  // for.
  EXPECT_TRUE(animator->isInTransitionTo(0, "Walk"));
  EXPECT_TRUE(animator->isInTransitionTo(0, "Base Layer.Walk"));
  EXPECT_FALSE(animator->isInTransitionTo(0, "Hit"));
  // 0.3 s is a little more than the 0.25 s blend, so the transition has ended and Walk is the
  // current state.
  driver.runFor(0.3);
  EXPECT_FALSE(animator->isInTransition(0));
  EXPECT_EQ(state(), "Walk");
  // Walk carries no behaviour, so arriving there adds no entry; the exit from Idle appears exactly
  // once although the blend lasted many frames.
  EXPECT_EQ(calls, (std::vector<std::string>{"idle: enter Idle", "idle: exit Idle"}));
}

// Counts its own enters under a tag longer than a short text's inline room: a behaviour shared by
// two animators, or one handed on from a destroyed animator with its state, shows in the counts.
class EnterCounter : public StateBehaviour {
 public:
  std::string tag;
  int enters = 0;
  // Only the tag is described as a field. The count stays out of content, so a new copy must begin
  // at 0, and any other start betrays state carried over from another animator.
  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "tag", tag); }
  void onStateEnter(Animator&, const StateInfo&, int) override {
    ++enters;
    if (gCalls) gCalls->push_back(tag + " " + std::to_string(enters));
  }
};

// Idle's only transition leads back to Idle, so each "again" trigger leaves and enters the same
// state and raises the behaviour's count by one.
const char* kCounted = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "again", "type": "trigger"}],
  "layers": [{"name": "Base Layer", "stateMachine": {"defaultState": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true,
                "behaviours": [{"type": "EnterCounter", "fields": {"tag": "a behaviour tagged in content"}}],
                "transitions": [{"to": "Idle", "conditions": [{"parameter": "again"}]}]}]}}]})";

class AnimatorBehaviourCopiesTest : public AnimatorTest {
 protected:
  // Parses a new controller at each call, registering EnterCounter first because the text names
  // it. Issues fail the test, but the caller still has to check the result for null.
  AnimatorControllerPtr counted() {
    registerStateBehaviour<EnterCounter>("EnterCounter", "Tests");
    engine::content::ContentReport report;
    auto c = AnimatorControllers::fromText(kCounted, "counted", report);
    for (auto& i : report.issues) ADD_FAILURE() << i.line();
    return c;
  }
  // The animator enters its first state under the journal set by the fixture, so the callers run a
  // frame before counting entries.
  Animator* animated(const char* name, const AnimatorControllerPtr& c) {
    Animator* a = world.createObject(name)->addComponent<Animator>();
    a->setController(c);
    return a;
  }
  // Matches whole entries, tag and number together: "... 1" counts how many behaviours had their
  // first enter, not how many enters there were.
  long count(const std::string& entry) const { return std::count(calls.begin(), calls.end(), entry); }
};

// Three animators take the same controller pointer. Separate copies give three entries ending in
// 1, while one shared behaviour would give 1, 2 and 3.
TEST_F(AnimatorBehaviourCopiesTest, AnimatorsOfOneControllerEachGetBehavioursOfTheirOwnWithTheContentsFields) {
  AnimatorControllerPtr c = counted();
  ASSERT_TRUE(c);
  Animator* first = animated("first", c);
  animated("second", c);
  animated("third", c);
  driver.runFrame();
  // Each carries the tag read from content and counts its own enter (one shared would count to 3).
  EXPECT_EQ(count("a behaviour tagged in content 1"), 3) << ::testing::PrintToString(calls);
  EXPECT_EQ(count("a behaviour tagged in content 2"), 0);
  // Triggering one animator checks the other direction too: its own count goes on to 2 while the
  // other two stay at 1.
  first->setTrigger("again");
  driver.runFrame();
  EXPECT_EQ(count("a behaviour tagged in content 2"), 1) << "only the first one entered again";
}

TEST_F(AnimatorBehaviourCopiesTest, AnAnimatorMadeAfterAnotherWasDestroyedStartsFromTheContentNotFromTheDeadOnesState) {
  AnimatorControllerPtr c = counted();
  ASSERT_TRUE(c);
  Animator* dying = animated("dying", c);
  driver.runFrame();
  // The first enter came with the frame above, so two more triggers bring the count to 3, a number
  // that a behaviour starting afresh cannot show at its first enter.
  for (int i = 0; i < 2; ++i) {
    dying->setTrigger("again");
    driver.runFrame();
  }
  ASSERT_EQ(count("a behaviour tagged in content 3"), 1) << ::testing::PrintToString(calls);
  // Destroyed at once and not at the end of a frame, so its memory is free before the next
  // animator is built.
  world.destroyImmediate(&dying->gameObject());
  // The new one's lists and behaviours may take the freed ones' room: they start as the content says.
  calls.clear();
  animated("spawned after the death", c);
  driver.runFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a behaviour tagged in content 1"}));
}

TEST_F(AnimatorBehaviourCopiesTest, ABehaviourClassRegisteredAgainAfterItsControllerLoadedIsStillCopiedSoundly) {
  // Registering a class again replaces its hooks in the type registry (every program's and test's
  // set-up registers the game's classes): a loaded controller must keep nothing of the old ones.
  AnimatorControllerPtr c = counted();
  ASSERT_TRUE(c);
  // The controller was loaded under the earlier registration and the animator is made after this
  // one, so the copying of its behaviours happens across the replacement.
  registerStateBehaviour<EnterCounter>("EnterCounter", "Tests");
  registerStateBehaviour<Recorder>("Recorder", "Tests");
  animated("after the registration", c);
  driver.runFrame();
  EXPECT_EQ(count("a behaviour tagged in content 1"), 1) << ::testing::PrintToString(calls);
}

TEST_F(AnimatorTest, ATriggerFiresItsAnyStateTransitionOnceAndIsConsumed) {
  driver.runFrame();
  animator->setTrigger("hit");
  driver.runFrame();
  EXPECT_EQ(state(), "Hit");
  // A trigger reads as true through getBool while it is pending; false here shows that the
  // transition used it up.
  EXPECT_FALSE(animator->getBool("hit"));
  // Hit lasts 0.5 s and leaves at exit time 1, its full length, so 0.55 s is enough to be back in
  // Idle and too short for anything else to happen.
  driver.runFor(0.55);  // exit time 1 of a 0.5 s state
  EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimatorTest, TheSubStateMachineIsEnteredAndLeftThroughItsExit) {
  driver.runFrame();
  // Idle's condition is greater than 0, so 3 opens the way in. The machine is the transition's
  // target, and its default state Swing is what the layer then plays.
  animator->setInteger("Abil Anim_id int", 3);
  driver.runFrame();
  EXPECT_EQ(animator->currentStateInfo(0).fullPath, "Base Layer.Abilities.Swing");
  // Put back to 0 before Swing ends; otherwise Idle's condition would still hold on return and
  // lead straight into Abilities again.
  animator->setInteger("Abil Anim_id int", 0);
  driver.runFor(0.55);
  EXPECT_EQ(state(), "Idle");
  // Idle's recorder writes to the same journal, so only the entries tagged "abil" are kept. A
  // behaviour on a machine hears the states inside it as well, nested between the machine's own
  // enter and exit.
  std::vector<std::string> abil;
  for (auto& c : calls)
    if (c.rfind("abil: ", 0) == 0) abil.push_back(c);
  EXPECT_EQ(abil,
            (std::vector<std::string>{"abil: sm enter", "abil: enter Swing", "abil: exit Swing", "abil: sm exit"}));
}

TEST_F(AnimatorTest, PlayJumpsAndASelfPlayExitsIntoTheSameState) {
  driver.runFrame();
  // Jumps to the middle of the state already playing. No frame runs before the checks, so play
  // must take effect, callbacks included, by the time it returns.
  animator->play("Idle", 0, 0.5f);
  EXPECT_NEAR(animator->currentStateInfo(0).normalizedTime, 0.5f, 1e-6);
  // The exit is the last entry, so an enter of the replayed state has to be logged before it, not
  // after.
  EXPECT_EQ(calls.back(), "idle: exit Idle (self)");
  // A path inside the layer is given with a slash here, while the state reports its full path with
  // dots and the layer's name in front.
  animator->play("Abilities/Swing");
  EXPECT_EQ(animator->currentStateInfo(0).fullPath, "Base Layer.Abilities.Swing");
  engine::LogCapture log;
  // An unknown name is logged and leaves the layer where it was, still in Swing.
  animator->play("Nowhere");
  EXPECT_TRUE(log.contains("Nowhere"));
  EXPECT_EQ(state(), "Swing");
}

TEST_F(AnimatorTest, SpeedParametersScaleNormalizedTimeAndUnknownParametersWarnOnce) {
  animator->play("Walk");
  animator->setFloat("speed", 2);
  // Walk returns to Idle as soon as "moving" is false, so it has to be set for the state to last
  // through the run.
  animator->setBool("moving", true);
  // Thirty frames of 1/60 s are 0.5 s; at speed 2 that covers 1 s of a state 1 s long, hence a
  // normalized time of 1.
  driver.runFrames(30);
  EXPECT_NEAR(animator->currentStateInfo(0).normalizedTime, 1.0f, 0.02);
  engine::LogCapture log;
  EXPECT_EQ(animator->getFloat("nope"), 0);
  animator->setFloat("nope", 1);
  // One read and one write of the missing parameter came before this, and together they log a
  // single warning.
  EXPECT_EQ(log.count("nope"), 1);
}

// Runs two animators of one controller side by side, one driven by prepared keys and one by
// strings. Their values must agree after each write, and the look-up counter must stand still on
// the key side.
TEST_F(AnimatorTest, KeysReachTheParametersTheirNamesDoWithoutALookUpByName) {
  // Each write goes by key to one animator and by name to another; every read, both ways, agrees.
  Animator* byName = world.createObject("twin")->addComponent<Animator>();
  byName->setController(controller);
  static constexpr ParamKey kMoving{"moving"}, kHit{"hit"}, kAbil{"Abil Anim_id int"}, kSpeed{"speed"};
  struct Write {
    ParamKey key;
    std::string_view name;
    int kind;  // 0 bool, 1 int, 2 float, 3 trigger
    float value;
  };
  // Several writes use a setter that does not fit the parameter's type, such as 3.75 as a float
  // into an int, -4 as an int into a float and 0 as a float into a bool. Keys and names must
  // convert them alike.
  const Write writes[] = {{kMoving, "moving", 0, 1},   {kAbil, "Abil Anim_id int", 1, 7}, {kSpeed, "speed", 2, 2.5f},
                          {kHit, "hit", 3, 1},         {kAbil, "Abil Anim_id int", 2, 3.75f},
                          {kSpeed, "speed", 1, -4},   {kMoving, "moving", 2, 0}};
  const ParamKey keys[] = {kMoving, kHit, kAbil, kSpeed};
  for (const Write& w : writes) {
    // The counter is not tied to one animator, so it is compared before the twin's calls by name,
    // which would otherwise be counted against the keys.
    const uint64_t before = engine::lookupCount(engine::LookupKind::AnimatorName);
    switch (w.kind) {
      case 0: animator->setBool(w.key, w.value != 0); break;
      case 1: animator->setInteger(w.key, int(w.value)); break;
      case 2: animator->setFloat(w.key, w.value); break;
      default: animator->setTrigger(w.key); break;
    }
    int ids[4];
    for (size_t i = 0; i < 4; ++i) ids[i] = animator->parameterId(keys[i]);
    EXPECT_EQ(engine::lookupCount(engine::LookupKind::AnimatorName), before) << w.name;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ids[i], byName->parameterId(keys[i].name()));
    switch (w.kind) {
      case 0: byName->setBool(w.name, w.value != 0); break;
      case 1: byName->setInteger(w.name, int(w.value)); break;
      case 2: byName->setFloat(w.name, w.value); break;
      default: byName->setTrigger(w.name); break;
    }
    // Reads all four parameters through three getters after each write, so a key that reached the
    // wrong parameter shows up even if the intended one looks right.
    for (const ParamKey& k : keys) {
      EXPECT_EQ(animator->getFloat(k), byName->getFloat(k.name())) << w.name << " then " << k.name();
      EXPECT_EQ(animator->getInteger(k), byName->getInteger(k.name())) << w.name << " then " << k.name();
      EXPECT_EQ(animator->getBool(k), byName->getBool(k.name())) << w.name << " then " << k.name();
    }
  }
  // A key the controller lacks answers 0, changes nothing and is reported once, by its name.
  engine::LogCapture log;
  // Made at run time from a string, unlike the constexpr keys above; the hash check at the end
  // shows that both ways give the same key for the same name.
  const ParamKey missing = ParamKey::of("nope");
  EXPECT_EQ(animator->parameterId(missing), -1);
  EXPECT_FALSE(animator->hasParameter(missing));
  animator->setFloat(missing, 1);
  EXPECT_EQ(animator->getFloat(missing), 0);
  EXPECT_EQ(log.count("nope"), 1);
  EXPECT_EQ(ParamKey::of("speed").hash(), kSpeed.hash());
}

// Each case pairs a faulty text with a piece of the message it should produce, so the test covers
// both the null result and a report that names the actual problem.
TEST(AnimatorContent, BrokenControllersReportTheProblemAndGiveNull) {
  struct Case {
    const char* text;
    const char* expect;
  };
  std::vector<Case> cases{
      {R"({"format": "hearthward.animator", "version": 2, "layers": []})", "version"},
      {R"({"format": "hearthward.animator", "version": 1, "layers": []})", "layers"},
      {R"({"format": "hearthward.animator", "version": 1, "layers": [{"stateMachine": {"states": [
          {"name": "A", "transitions": [{"to": "B"}]}]}}]})",
       "no state or state machine \"B\""},
      {R"({"format": "hearthward.animator", "version": 1, "layers": [{"stateMachine": {"states": [
          {"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "x"}]}]}]}}]})",
       "no parameter \"x\""},
      {R"({"format": "hearthward.animator", "version": 1, "layers": [{"stateMachine": {"states": [
          {"name": "A", "behaviours": [{"type": "NoSuchBehaviour"}]}]}}]})",
       "unknown state behaviour"},
      {R"({"format": "hearthward.animator", "version": 1, "layers": [{"stateMachine": {"states": [
          {"name": "A", "lenght": 2}]}}]})",
       "unknown setting"},
      {"{ not json", ""},
  };
  for (const Case& c : cases) {
    engine::content::ContentReport report;
    EXPECT_FALSE(AnimatorControllers::fromText(c.text, "bad", report)) << c.text;
    // Fatal, unlike the check above it, because the last line of the loop reads the first issue
    // and needs the report to hold one.
    ASSERT_FALSE(report.ok()) << c.text;
    bool found = false;
    // One matching issue is enough: a single mistake may lead to further reports, and their number
    // and order are not part of the check.
    for (auto& i : report.issues) found = found || i.line().find(c.expect) != std::string::npos;
    EXPECT_TRUE(found) << c.text << " -> " << report.issues[0].line();
  }
}

// Transition checks left out while they would start nothing again ------------------------------

// Every kind of start: exit times below and above one length, a bare transition, conditions of
// every mode on each parameter type, any-state transitions (one not to itself) on a trigger, a
// sub-machine left through its exit transitions, zero and non-zero durations, a speed parameter
// that can turn time back, and a second layer reading the same parameters.
const char* kQuietController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "b", "type": "bool"}, {"name": "i", "type": "int"}, {"name": "f", "type": "float"},
                 {"name": "t", "type": "trigger"}, {"name": "spd", "type": "float", "default": 1}],
  "layers": [
   {"name": "Base Layer", "stateMachine": {"defaultState": "A",
    "anyStateTransitions": [{"to": "B", "conditions": [{"parameter": "t"}, {"parameter": "i", "mode": "less", "threshold": 3}],
                             "duration": 0.1, "canTransitionToSelf": false}],
    "states": [
      {"name": "A", "length": 1, "loop": true, "speedParameter": "spd",
       "behaviours": [{"type": "Recorder", "fields": {"tag": "a"}}],
       "transitions": [{"to": "B", "conditions": [{"parameter": "i", "mode": "equals", "threshold": 2}], "duration": 0.05},
                       {"to": "C", "exitTime": 0.8, "conditions": [{"parameter": "f", "mode": "greater", "threshold": 0.5}]},
                       {"to": "C", "exitTime": 2.5, "conditions": [{"parameter": "b", "mode": "ifNot"}]},
                       {"to": "M", "conditions": [{"parameter": "b"}, {"parameter": "t", "mode": "ifNot"}], "duration": 0.2}]},
      {"name": "B", "length": 0.5, "transitions": [{"to": "A", "exitTime": 1, "duration": 0.1}]},
      {"name": "C", "length": 0.3, "speedParameter": "spd",
       "transitions": [{"to": "B", "exitTime": 0.4, "conditions": [{"parameter": "i", "mode": "notEqual", "threshold": 0},
                                                                    {"parameter": "f", "mode": "less", "threshold": 0.2}]},
                       {"to": "A"}]}
    ],
    "stateMachines": [{"name": "M", "defaultState": "D",
      "exitTransitions": [{"to": "C", "conditions": [{"parameter": "b", "mode": "ifNot"}]}],
      "states": [{"name": "D", "length": 0.6, "loop": true,
                  "transitions": [{"to": "exit", "exitTime": 0.7, "conditions": [{"parameter": "f", "mode": "less", "threshold": 0.3}]},
                                  {"to": "exit", "conditions": [{"parameter": "t"}], "duration": 0.05}]}]}]
   }},
   {"name": "Upper", "stateMachine": {"defaultState": "None",
    "anyStateTransitions": [{"to": "H", "conditions": [{"parameter": "t"}], "canTransitionToSelf": false}],
    "states": [
      {"name": "None", "length": 1,
       "transitions": [{"to": "H", "conditions": [{"parameter": "f", "mode": "greater", "threshold": 0.9},
                                                  {"parameter": "i", "mode": "equals", "threshold": 3}]}]},
      {"name": "H", "length": 0.4, "transitions": [{"to": "None", "exitTime": 1, "duration": 0.1},
                                                   {"to": "None", "conditions": [{"parameter": "b"}], "duration": 0.05}]}
    ]}}]})";

/// What a layer shows after a step, bit for bit.
std::string layerState(const Animator& a, int layer) {
  // Compares the float's bits as an integer. Printed as a decimal it would be rounded to six
  // places and hide small drift, while the bits also tell 0 from -0.
  auto bits = [](float v) { return std::to_string(std::bit_cast<uint32_t>(v)); };
  const StateInfo cur = a.currentStateInfo(layer);
  std::string out = std::string(cur.fullPath) + "@" + bits(cur.normalizedTime);
  if (a.isInTransition(layer)) {
    const StateInfo next = a.nextStateInfo(layer);
    out += " -> " + std::string(next.fullPath) + "@" + bits(next.normalizedTime);
  }
  return out;
}

// Feeds two animators the same random writes, jumps and time steps. One may leave out transition
// checks it believes would start nothing, the other makes every check, and any difference in
// states, times, triggers or callbacks fails with its seed and frame.
TEST_F(AnimatorTest, ChecksLeftOutWhileNothingCouldStartChangeNoStepOfARandomRun) {
  engine::content::ContentReport report;
  AnimatorControllerPtr c = AnimatorControllers::fromText(kQuietController, "quiet", report);
  for (auto& i : report.issues) ADD_FAILURE() << i.line();
  ASSERT_TRUE(c);
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Animator* skipping = world.createObject("skipping")->addComponent<Animator>();
    Animator* checking = world.createObject("checking")->addComponent<Animator>();
    skipping->setController(c);
    checking->setController(c);
    // The only difference between the two; this animator is the reference that the skipping one is
    // measured against.
    checking->skipQuietChecks = false;
    std::vector<std::string> skippingCalls, checkingCalls;
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
    // Repeated entries weight the draw: three of seven steps are a plain 1/60 s frame. The zero
    // step must change nothing by itself, and 0.35 s is longer than the whole of state C, so one
    // step can pass several exit times.
    const float dts[] = {0, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 30.0f, 0.1f, 0.35f};
    const float floats[] = {0, 0.1f, 0.25f, 0.5f, 0.6f, 0.95f, -0.0f, 1e30f};
    // Speed 0 freezes A and C, and -1 runs their time backwards, so an exit time once passed can
    // lie ahead again; a skipped check must not assume that time only grows.
    const float speeds[] = {1, 1, 1, 2, 0.5f, 0, -1};
    for (int frame = 0; frame < 3000; ++frame) {
      // Parameter writes, most of them of the value already held; the same writes to both.
      struct Write {
        int what;
        float value;
      };
      Write writes[3];
      // One frame in six may write, and then 0 to 3 parameters, so about one frame in eight really
      // does. The long quiet stretches between are what the skipping is for.
      const int count = pick(6) == 0 ? pick(4) : 0;
      // Values are drawn here, before the loop over the animators. Drawing inside it would advance
      // the generator twice and give the two different input.
      for (int w = 0; w < count; ++w) writes[w] = {pick(6), floats[pick(8)]};
      const float dt = dts[pick(7)];
      const float spd = speeds[pick(7)];
      // About seven jumps in 3000 frames; play changes the state without any transition, so what
      // was learned about the old state must be dropped.
      const bool jump = pick(400) == 0;
      for (Animator* a : {skipping, checking}) {
        // Both animators run behaviours with the same tag, so the journal is switched to keep
        // their entries apart for the comparison after the run.
        gCalls = a == skipping ? &skippingCalls : &checkingCalls;
        for (int w = 0; w < count; ++w) switch (writes[w].what) {
            case 0: a->setBool("b", writes[w].value > 0.3f); break;
            // Times four, the small values become 0, 1, 2 and 3: 0.25 gives 1, 0.6 gives 2 and
            // 0.95 gives 3, which reaches the thresholds on "i". The cap at 1e6 keeps the
            // conversion within int.
            case 1: a->setInteger("i", int(std::min(writes[w].value, 1e6f) * 4)); break;  // 1e30 is no int
            case 2: a->setFloat("f", writes[w].value); break;
            case 3: a->setTrigger("t"); break;
            case 4: a->resetTrigger("t"); break;
            default: a->setFloat("spd", spd); break;
          }
        if (jump) a->play("C", 0, 0.25f);
        a->advance(dt);
      }
      // The two journals belong to this seed only, so the global goes back to the fixture's vector
      // before they are gone.
      gCalls = &calls;
      for (int l = 0; l < 2; ++l) ASSERT_EQ(layerState(*skipping, l), layerState(*checking, l)) << "frame " << frame;
      // A trigger consumed by one animator and still pending in the other would not show in the
      // layer states until later, so it is compared at each frame.
      ASSERT_EQ(skipping->getBool("t"), checking->getBool("t")) << "frame " << frame;
    }
    EXPECT_EQ(skippingCalls, checkingCalls);
    EXPECT_EQ(checking->checksLeftOut(), 0);
    // Most frames' checks are left out: the parameters rarely change and states last.
    EXPECT_GT(skipping->checksLeftOut(), 2 * skipping->checksMade());
    // A check is either made or left out, so both numbers of the skipping animator add up to what
    // the other one made.
    EXPECT_EQ(skipping->checksLeftOut() + skipping->checksMade(), checking->checksMade());
  }
}

// Counts the animation events it hears.
class EventCounter : public engine::Component {
 public:
  int half = 0, swingHits = 0;
  void OnHalf() { ++half; }
  void On_SwingHit() { ++swingHits; }
};

TEST_F(AnimatorTest, AStatesEventsAndItsClipsFireOncePerLoop) {
  registerAnimationTypes();
  // The type registry outlives a single test, so the static flag keeps a repeated run in the same
  // process from adding the type and its operations again.
  static bool registered = false;
  if (!registered) {
    auto& info = engine::TypeRegistry::instance().add<EventCounter, engine::Component>("EventCounter_AnimTest", "Tests");
    // The string is what an event's "function" in content is matched with, so it has to be spelled
    // as in the state below and in the clip.
    addEventOperation<EventCounter>(info, "OnHalf", &EventCounter::OnHalf);
    addEventOperation<EventCounter>(info, "On_SwingHit", &EventCounter::On_SwingHit);
    registered = true;
  }
  // "knight_swing": 0.6 s, its event On_SwingHit at 0.3 s; the state loops it, with an event of
  // its own at half its length; the quiet state beside it has none.
  engine::content::ContentReport report;
  AnimatorControllerPtr c = AnimatorControllers::fromText(R"({"format": "hearthward.animator", "version": 1,
    "parameters": [{"name": "go", "type": "bool"}],
    "layers": [{"name": "Base Layer", "stateMachine": {"defaultState": "Swing", "states": [
      {"name": "Swing", "clip": "knight_swing", "loop": true, "events": [{"time": 0.5, "function": "OnHalf"}],
       "transitions": [{"to": "Rest", "conditions": [{"parameter": "go"}]}]},
      {"name": "Rest", "length": 1, "loop": true}]}}]})",
                                                          "events", report);
  for (auto& i : report.issues) ADD_FAILURE() << i.line();
  ASSERT_TRUE(c);
  // The flag is already set on the loaded controller: Swing has an event of its own and one from
  // its clip, Rest has neither.
  EXPECT_TRUE(c->layers[0].states[0].firesEvents);
  EXPECT_FALSE(c->layers[0].states[1].firesEvents);
  engine::GameObject* go = world.createObject("swinger");
  EventCounter* counter = go->addComponent<EventCounter>();
  Animator* a = go->addComponent<Animator>();
  a->setController(c);
  // The object has no body parts to pose; the events must fire whether or not clips are written to
  // the model.
  a->applyClips = false;
  // 180 frames of 1/60 s are 3 s, five rounds of 0.6 s. Both events fall in the middle of a round,
  // at 0.3, 0.9, 1.5, 2.1 and 2.7 s, so rounding at the end of the run cannot add or lose one.
  for (int frame = 0; frame < 180; ++frame) a->advance(1 / 60.0f);  // 3 s: five loops
  EXPECT_EQ(counter->half, 5);
  EXPECT_EQ(counter->swingHits, 5);
  a->setBool("go", true);
  // Had Swing gone on, this further second would have fired both events again at 3.3 and 3.9 s;
  // unchanged counts show that leaving the state stops them.
  for (int frame = 0; frame < 60; ++frame) a->advance(1 / 60.0f);
  EXPECT_EQ(a->currentStateInfo(0).name, "Rest");
  EXPECT_EQ(counter->half, 5);
  EXPECT_EQ(counter->swingHits, 5);
}

}  // namespace
