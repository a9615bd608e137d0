// Property clips: sampling by path and property, pose blending, events through registered operations.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_events.h"
#include "engine/animation/property_targets.h"
#include "engine/animation/register_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

// A component that takes what a clip can drive besides a transform: a named property, a material
// float and an event call. Each lands in a public field, so a test can sample or send and then
// read the result back.
class Fader : public engine::Component, public PropertyTarget, public MaterialFloatTarget {
 public:
  float alpha = 1, dissolve = 0;
  std::string lastText;
  int hits = 0;
  // Answers true only for "alpha"; any other name returns false and changes nothing.
  bool setAnimatedProperty(std::string_view p, float v) override {
    if (p != "alpha") return false;
    alpha = v;
    return true;
  }
  // The name comes without its prefix: the curve "material._Dissolve" has to arrive here as
  // "_Dissolve", or dissolve keeps its 0.
  void setAnimatedMaterialFloat(std::string_view n, float v) override {
    if (n == "_Dissolve") dissolve = v;
  }
  void OnHit(const std::string& s) {
    lastText = s;
    ++hits;
  }
};

// Each issue found while loading becomes a test failure that does not stop the test, so callers
// assert the returned clip before using it.
std::shared_ptr<AnimationClip> parse(const char* text) {
  engine::content::ContentReport report;
  auto clip = AnimationClip::fromJson(nlohmann::json::parse(text), "t", "t.json", report);
  for (auto& i : report.issues) ADD_FAILURE() << i.line();
  return clip;
}

TEST(AnimationClip, SamplesTransformsMaterialFloatsAndPropertiesByPath) {
  // No length is given, so it has to come from the last key, at 1. The "Missing" path matches no
  // object below, and sampling has to pass over it.
  auto clip = parse(R"({"format": "hearthward.clip", "version": 1, "curves": [
      {"path": "Arm/Sword", "property": "localRotation.x", "keys": [[0, 0], [1, -90]]},
      {"path": "", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]},
      {"path": "", "property": "alpha", "keys": [[0, 1], [1, 0]]},
      {"path": "", "property": "material._Dissolve", "keys": [[0, 0], [1, 1]]},
      {"path": "Missing", "property": "localScale.x", "keys": [[0, 3]]}]})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length, 1);
  engine::World world;
  engine::GameObject* root = world.createObject("body");
  engine::GameObject* arm = world.createObject("Arm", root);
  engine::GameObject* sword = world.createObject("Sword", arm);
  Fader* f = root->addComponent<Fader>();
  clip->sampleOn(*root, 1);
  // The same rotation can read as -90 or 270 degrees; adding 360 and taking the remainder turns
  // both into 270.
  EXPECT_NEAR(std::fmod(sword->transform().localEulerAngles().x + 360.0f, 360.0f), 270, 1e-3);
  EXPECT_NEAR(root->transform().localPosition().y, 2, 1e-5);
  EXPECT_NEAR(f->alpha, 0, 1e-6);
  EXPECT_NEAR(f->dissolve, 1, 1e-6);
  clip->sampleOn(*root, 5);  // clamped to the length
  EXPECT_NEAR(root->transform().localPosition().y, 2, 1e-5);
}

TEST(AnimationClip, BlendingTakesValuesThatOnlyOnePoseHas) {
  std::string p = "", a = "a", b = "b";
  // The entries take the addresses of the strings above, so those are named locals that outlive
  // both poses.
  Pose x{{&p, &a, 0}}, y{{&p, &a, 10}, {&p, &b, 4}};
  Pose m = blendPoses(x, y, 0.25f);
  ASSERT_EQ(m.size(), 2u);
  // "a" is in both poses: 0 + (10 - 0) * 0.25 = 2.5. "b" is only in the second and keeps its full
  // 4, not a quarter of it.
  EXPECT_FLOAT_EQ(m[0].value, 2.5f);
  EXPECT_FLOAT_EQ(m[1].value, 4);
}

TEST(AnimationEvents, RegisteredOperationsAreCalledAndAMissingOneIsLogged) {
  // Registered below its base (the registry refuses a component class without it once the
  // engine's classes are registered, as other tests of this program may have done already).
  registerAnimationTypes();
  auto& info = engine::TypeRegistry::instance().add<Fader, engine::Component>("Fader_AnimTest", "Tests");
  // The operation is attached to the record that add returned, so the type is registered first.
  addEventOperation<Fader>(info, "OnHit", &Fader::OnHit);
  engine::World world;
  engine::GameObject* go = world.createObject("target");
  Fader* f = go->addComponent<Fader>();
  EventArgument arg;
  arg.stringParameter = "shake camera";
  EXPECT_EQ(sendAnimationEvent(*go, "onhit", arg), 1);  // letter case ignored
  EXPECT_EQ(f->lastText, "shake camera");
  // Capturing starts after the successful send, so the lines checked below come from the missing
  // operation alone.
  engine::LogCapture log;
  EXPECT_EQ(sendAnimationEvent(*go, "OnMiss", arg), 0);
  EXPECT_TRUE(log.contains("OnMiss"));
  EXPECT_TRUE(log.contains("target"));
}

TEST(AnimationClip, EventsAreSortedAndBadKeysAreReported) {
  auto clip = parse(R"({"format": "hearthward.clip", "version": 1, "length": 1, "wrapMode": "loop",
      "events": [{"time": 0.8, "function": "B"}, {"time": 0.2, "function": "A", "int": 3}]})");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
  EXPECT_EQ(clip->events[0].function, "A");
  EXPECT_EQ(clip->events[0].argument.intParameter, 3);
  engine::content::ContentReport report;
  // Called directly because parse() would turn the expected issues into failures.
  EXPECT_FALSE(AnimationClip::fromJson(
      nlohmann::json::parse(R"({"curves": [{"property": "alpha", "keys": [[0]]}], "wrapMode": "pingpong"})"), "t",
      "t.json", report));
  // Two issues from one load show that reading goes on after the first problem, though no clip
  // results.
  EXPECT_EQ(report.issues.size(), 2u);
}

}  // namespace
