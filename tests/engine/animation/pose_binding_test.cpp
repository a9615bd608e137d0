// Clip curves bound to their targets: bound once, bound again after the hierarchy changes (a child
// renamed, added, removed or reordered, a component added or removed), slot targets reached by
// slot, and targets destroyed since binding skipped.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/animation/pose_binding.h"
#include "engine/animation/property_targets.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

// Answers slot 7 for "alpha" and slot 3 for the material float "_Glow"; counts the bind queries.
class SlotTarget : public engine::Component, public PropertyTarget, public MaterialFloatTarget {
 public:
  int propertyQueries = 0, materialQueries = 0;
  int lastSlot = -1;
  float alpha = 1, glow = 0;
  int animatedPropertySlot(std::string_view p) override {
    ++propertyQueries;
    return p == "alpha" ? 7 : kNoAnimatedSlot;
  }
  void setAnimatedPropertySlot(int slot, float v) override {
    lastSlot = slot;
    alpha = v;
  }
  int animatedMaterialFloatSlot(std::string_view n) override {
    ++materialQueries;
    return n == "_Glow" ? 3 : kNoAnimatedSlot;
  }
  void setAnimatedMaterialFloatSlot(int slot, float v) override {
    if (slot == 3) glow = v;
  }
  void setAnimatedMaterialFloat(std::string_view n, float v) override {
    if (n == "_Glow") glow = v;
  }
};

// Takes "alpha" by name only (the default bind answer).
class NamedTarget : public engine::Component, public PropertyTarget {
 public:
  float alpha = 1;
  bool setAnimatedProperty(std::string_view p, float v) override {
    if (p != "alpha") return false;
    alpha = v;
    return true;
  }
};

AnimationClipPtr parse(const char* text) {
  engine::content::ContentReport report;
  auto clip = AnimationClip::fromJson(nlohmann::json::parse(text), "bound", "bound.json", report);
  for (auto& i : report.issues) ADD_FAILURE() << i.line();
  return clip;
}

class PoseBindingTest : public ::testing::Test {
 protected:
  PoseBindingTest() {
    root = world.createObject("Model");
    arm = world.createObject("Arm", root);
    sword = world.createObject("Sword", arm);
    clipId = binding.addClip(clip);
  }
  /// One frame of the clip at full weight, as the animation components do it.
  void frame() {
    binding.bindTo(*root);
    binding.beginPose();
    binding.setClip(clipId, 0);
    binding.apply(false);
  }
  static float x(engine::GameObject* g) { return g->transform().localPosition().x; }

  AnimationClipPtr clip = parse(R"({"format": "hearthward.clip", "version": 1, "curves": [
      {"path": "Arm/Sword", "property": "localPosition.x", "keys": [[0, 5]]},
      {"path": "Arm/Sword", "property": "alpha", "keys": [[0, 0.25]]},
      {"path": "Arm/Sword", "property": "material._Glow", "keys": [[0, 2]]}]})");
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* root = nullptr;
  engine::GameObject* arm = nullptr;
  engine::GameObject* sword = nullptr;
  PoseBinding binding;
  int clipId = -1;
};

TEST_F(PoseBindingTest, BindsOnceWhileTheHierarchyStaysTheSame) {
  auto* t = sword->addComponent<SlotTarget>();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(binding.bindCount(), 1);
  EXPECT_EQ(t->propertyQueries, 1);
  EXPECT_EQ(t->materialQueries, 1);
  EXPECT_FLOAT_EQ(x(sword), 5);
  EXPECT_EQ(t->lastSlot, 7);
  EXPECT_FLOAT_EQ(t->alpha, 0.25f);
  EXPECT_FLOAT_EQ(t->glow, 2);
  // Moving or animating objects is not a hierarchy change.
  root->transform().setLocalPosition({1, 2, 3});
  frame();
  EXPECT_EQ(binding.bindCount(), 1);
}

TEST_F(PoseBindingTest, RenamedAddedAndRemovedChildrenAreBoundAgain) {
  frame();
  ASSERT_FLOAT_EQ(x(sword), 5);

  sword->setName("Blade");  // the path names nothing now
  sword->transform().setLocalPosition({0, 0, 0});
  frame();
  EXPECT_EQ(binding.bindCount(), 2);
  EXPECT_FLOAT_EQ(x(sword), 0);

  engine::GameObject* added = world.createObject("Sword", arm);  // a new child takes the path
  frame();
  EXPECT_EQ(binding.bindCount(), 3);
  EXPECT_FLOAT_EQ(x(added), 5);
  EXPECT_FLOAT_EQ(x(sword), 0);

  sword->setName("Sword");  // two of the name: the first child in order wins
  added->transform().setLocalPosition({0, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(x(sword), 5);
  EXPECT_FLOAT_EQ(x(added), 0);
  added->setAsFirstSibling();
  sword->transform().setLocalPosition({0, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(x(added), 5);
  EXPECT_FLOAT_EQ(x(sword), 0);

  world.destroy(added);  // reads absent at once, so the other one takes the path again
  frame();
  EXPECT_FLOAT_EQ(x(sword), 5);
  driver.runFrame();  // the destroyed one is freed
  sword->transform().setLocalPosition({0, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(x(sword), 5);

  engine::GameObject* other = world.createObject("Other", root);  // a move below another parent
  sword->setParent(other, false);
  sword->transform().setLocalPosition({0, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(x(sword), 0);
  sword->setParent(arm, false);
  frame();
  EXPECT_FLOAT_EQ(x(sword), 5);
}

TEST_F(PoseBindingTest, ComponentsAddedOrDestroyedAreBoundAgainAndDestroyedTargetsAreSkipped) {
  auto* named = sword->addComponent<NamedTarget>();
  frame();
  EXPECT_FLOAT_EQ(named->alpha, 0.25f);

  // A slot target listed before the named one would take the value first; added after, the
  // named one keeps it (the first component that takes a value keeps it).
  auto* slot = sword->addComponent<SlotTarget>();
  named->alpha = 1;
  frame();
  EXPECT_FLOAT_EQ(named->alpha, 0.25f);
  EXPECT_FLOAT_EQ(slot->alpha, 1);
  EXPECT_FLOAT_EQ(slot->glow, 2);  // every material target takes material floats

  world.destroy(named);  // absent at once: the slot target takes the value from now on
  named->alpha = 1;
  frame();
  EXPECT_FLOAT_EQ(named->alpha, 1);
  EXPECT_FLOAT_EQ(slot->alpha, 0.25f);
  driver.runFrame();

  const int binds = binding.bindCount();
  world.destroy(sword);  // the whole target: skipped this frame and after it is freed
  slot->alpha = 1;
  frame();
  EXPECT_FLOAT_EQ(slot->alpha, 1);
  driver.runFrame();
  frame();
  frame();
  EXPECT_EQ(binding.bindCount(), binds + 1);
}

TEST_F(PoseBindingTest, AMaterialCurveReachesTheTargetsOfItsObjectAndEveryObjectBelowIt) {
  // A model of parts: a curve on the arm takes the arm's own target, the sword's below it and
  // one nested deeper, but nothing beside or above the arm.
  AnimationClipPtr onArm = parse(R"({"format": "hearthward.clip", "version": 1, "curves": [
      {"path": "Arm", "property": "material._Glow", "keys": [[0, 0.5]]}]})");
  PoseBinding b;
  const int id = b.addClip(onArm);
  auto* armT = arm->addComponent<SlotTarget>();
  auto* swordT = sword->addComponent<SlotTarget>();
  auto* gem = world.createObject("Gem", sword)->addComponent<SlotTarget>();
  auto* rootT = root->addComponent<SlotTarget>();
  auto* shield = world.createObject("Shield", root)->addComponent<SlotTarget>();
  auto apply = [&] {
    b.bindTo(*root);
    b.beginPose();
    b.setClip(id, 0);
    b.apply(false);
  };
  apply();
  EXPECT_FLOAT_EQ(armT->glow, 0.5f);
  EXPECT_FLOAT_EQ(swordT->glow, 0.5f);
  EXPECT_FLOAT_EQ(gem->glow, 0.5f);
  EXPECT_FLOAT_EQ(rootT->glow, 0);
  EXPECT_FLOAT_EQ(shield->glow, 0);

  // An item put in the hand later (a reparent below the arm) takes the curve from the next bind.
  shield->gameObject().setParent(sword, false);
  apply();
  EXPECT_FLOAT_EQ(shield->glow, 0.5f);
  // One that leaves the arm keeps its last value and is written no more.
  shield->gameObject().setParent(root, false);
  shield->glow = 9;
  apply();
  EXPECT_FLOAT_EQ(shield->glow, 9);

  // applyPose (the by-path writer) reaches the same targets.
  gem->glow = 0;
  Pose pose;
  onArm->sample(0, pose);
  applyPose(*root, pose);
  EXPECT_FLOAT_EQ(gem->glow, 0.5f);
}

TEST(PoseBindingComponents, ClipPlayerAndAnimatorBindOnceAndAgainAfterARename) {
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* root = world.createObject("Model");
  engine::GameObject* body = world.createObject("Body", root);
  auto* player = root->addComponent<ClipPlayer>();
  player->clips.emplace_back(std::string("knight_walk"));  // loop, 0.8 s: Body y 1 -> 1.08 at 0.2 s
  ASSERT_TRUE(player->play("knight_walk"));
  for (int i = 0; i < 4; ++i) player->advance(0.05f);
  EXPECT_NEAR(body->transform().localPosition().y, 1.08f, 1e-4);
  EXPECT_EQ(player->binding().bindCount(), 1);

  body->setName("Torso");
  body->transform().setLocalPosition({0, 0, 0});
  engine::GameObject* fresh = world.createObject("Body", root);
  player->advance(0.8f);
  EXPECT_FLOAT_EQ(body->transform().localPosition().y, 0);
  EXPECT_NEAR(fresh->transform().localPosition().y, 1.08f, 1e-4);
  EXPECT_EQ(player->binding().bindCount(), 2);

  engine::content::ContentReport report;
  auto controller = AnimatorControllers::fromText(R"({"format": "hearthward.animator", "version": 1,
      "layers": [{"stateMachine": {"defaultState": "Walk",
        "states": [{"name": "Walk", "clip": "knight_walk", "loop": true}]}}]})",
                                                  "bound", report);
  ASSERT_TRUE(controller) << (report.issues.empty() ? "" : report.issues[0].line());
  engine::GameObject* knight = world.createObject("Knight");
  engine::GameObject* kbody = world.createObject("Body", knight);
  auto* animator = knight->addComponent<Animator>();
  animator->setController(controller);
  for (int i = 0; i < 4; ++i) animator->advance(0.05f);
  EXPECT_GT(kbody->transform().localPosition().y, 1.0f);
  EXPECT_EQ(animator->binding().bindCount(), 1);
  kbody->setName("Torso");
  kbody->transform().setLocalPosition({0, 0, 0});
  animator->advance(0.8f);
  EXPECT_FLOAT_EQ(kbody->transform().localPosition().y, 0);
  EXPECT_EQ(animator->binding().bindCount(), 2);
}

}  // namespace
