// The animator: controllers from content text, transitions, sub-state machines, behaviours, Play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

std::vector<std::string>* gCalls = nullptr;  // the recording behaviour's journal, set per test

class Recorder : public StateBehaviour {
 public:
  std::string tag;
  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "tag", tag); }
  void onStateEnter(Animator&, const StateInfo& s, int) override { log("enter " + std::string(s.name)); }
  void onStateExit(Animator& a, const StateInfo& s, int l) override {
    log("exit " + std::string(s.name) + (a.currentStateInfo(l).fullPathHash == s.fullPathHash ? " (self)" : ""));
  }
  void onStateMachineEnter(Animator&, int) override { log("sm enter"); }
  void onStateMachineExit(Animator&, int) override { log("sm exit"); }
  void log(const std::string& what) {
    if (gCalls) gCalls->push_back(tag + ": " + what);
  }
};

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

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerStateBehaviour<Recorder>("Recorder", "Tests");
    gCalls = &calls;
    engine::content::ContentReport report;
    controller = AnimatorControllers::fromText(kController, "test", report);
    for (auto& i : report.issues) ADD_FAILURE() << i.line();
    ASSERT_TRUE(controller);
    animator = world.createObject("knight")->addComponent<Animator>();
    animator->setController(controller);
  }
  void TearDown() override { gCalls = nullptr; }
  std::string state() { return std::string(animator->currentStateInfo(0).name); }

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
  EXPECT_TRUE(animator->isInTransitionTo(0, "Walk"));
  EXPECT_TRUE(animator->isInTransitionTo(0, "Base Layer.Walk"));
  EXPECT_FALSE(animator->isInTransitionTo(0, "Hit"));
  driver.runFor(0.3);
  EXPECT_FALSE(animator->isInTransition(0));
  EXPECT_EQ(state(), "Walk");
  EXPECT_EQ(calls, (std::vector<std::string>{"idle: enter Idle", "idle: exit Idle"}));
}

// Counts its own enters under a tag longer than a short text's inline room: a behaviour shared by
// two animators, or one handed on from a destroyed animator with its state, shows in the counts.
class EnterCounter : public StateBehaviour {
 public:
  std::string tag;
  int enters = 0;
  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "tag", tag); }
  void onStateEnter(Animator&, const StateInfo&, int) override {
    ++enters;
    if (gCalls) gCalls->push_back(tag + " " + std::to_string(enters));
  }
};

const char* kCounted = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "again", "type": "trigger"}],
  "layers": [{"name": "Base Layer", "stateMachine": {"defaultState": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true,
                "behaviours": [{"type": "EnterCounter", "fields": {"tag": "a behaviour tagged in content"}}],
                "transitions": [{"to": "Idle", "conditions": [{"parameter": "again"}]}]}]}}]})";

class AnimatorBehaviourCopiesTest : public AnimatorTest {
 protected:
  AnimatorControllerPtr counted() {
    registerStateBehaviour<EnterCounter>("EnterCounter", "Tests");
    engine::content::ContentReport report;
    auto c = AnimatorControllers::fromText(kCounted, "counted", report);
    for (auto& i : report.issues) ADD_FAILURE() << i.line();
    return c;
  }
  Animator* animated(const char* name, const AnimatorControllerPtr& c) {
    Animator* a = world.createObject(name)->addComponent<Animator>();
    a->setController(c);
    return a;
  }
  long count(const std::string& entry) const { return std::count(calls.begin(), calls.end(), entry); }
};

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
  first->setTrigger("again");
  driver.runFrame();
  EXPECT_EQ(count("a behaviour tagged in content 2"), 1) << "only the first one entered again";
}

TEST_F(AnimatorBehaviourCopiesTest, AnAnimatorMadeAfterAnotherWasDestroyedStartsFromTheContentNotFromTheDeadOnesState) {
  AnimatorControllerPtr c = counted();
  ASSERT_TRUE(c);
  Animator* dying = animated("dying", c);
  driver.runFrame();
  for (int i = 0; i < 2; ++i) {
    dying->setTrigger("again");
    driver.runFrame();
  }
  ASSERT_EQ(count("a behaviour tagged in content 3"), 1) << ::testing::PrintToString(calls);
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
  EXPECT_FALSE(animator->getBool("hit"));
  driver.runFor(0.55);  // exit time 1 of a 0.5 s state
  EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimatorTest, TheSubStateMachineIsEnteredAndLeftThroughItsExit) {
  driver.runFrame();
  animator->setInteger("Abil Anim_id int", 3);
  driver.runFrame();
  EXPECT_EQ(animator->currentStateInfo(0).fullPath, "Base Layer.Abilities.Swing");
  animator->setInteger("Abil Anim_id int", 0);
  driver.runFor(0.55);
  EXPECT_EQ(state(), "Idle");
  std::vector<std::string> abil;
  for (auto& c : calls)
    if (c.rfind("abil: ", 0) == 0) abil.push_back(c);
  EXPECT_EQ(abil,
            (std::vector<std::string>{"abil: sm enter", "abil: enter Swing", "abil: exit Swing", "abil: sm exit"}));
}

TEST_F(AnimatorTest, PlayJumpsAndASelfPlayExitsIntoTheSameState) {
  driver.runFrame();
  animator->play("Idle", 0, 0.5f);
  EXPECT_NEAR(animator->currentStateInfo(0).normalizedTime, 0.5f, 1e-6);
  EXPECT_EQ(calls.back(), "idle: exit Idle (self)");
  animator->play("Abilities/Swing");
  EXPECT_EQ(animator->currentStateInfo(0).fullPath, "Base Layer.Abilities.Swing");
  engine::LogCapture log;
  animator->play("Nowhere");
  EXPECT_TRUE(log.contains("Nowhere"));
  EXPECT_EQ(state(), "Swing");
}

TEST_F(AnimatorTest, SpeedParametersScaleNormalizedTimeAndUnknownParametersWarnOnce) {
  animator->play("Walk");
  animator->setFloat("speed", 2);
  animator->setBool("moving", true);
  driver.runFrames(30);
  EXPECT_NEAR(animator->currentStateInfo(0).normalizedTime, 1.0f, 0.02);
  engine::LogCapture log;
  EXPECT_EQ(animator->getFloat("nope"), 0);
  animator->setFloat("nope", 1);
  EXPECT_EQ(log.count("nope"), 1);
}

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
    ASSERT_FALSE(report.ok()) << c.text;
    bool found = false;
    for (auto& i : report.issues) found = found || i.line().find(c.expect) != std::string::npos;
    EXPECT_TRUE(found) << c.text << " -> " << report.issues[0].line();
  }
}

}  // namespace
