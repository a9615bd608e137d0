// Parameter ids kept by key: found once per animator and controller (by the key's hash, no name
// looked up), found again when either changes, and a key the controller lacks still reported by
// the animator.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/world.h"
#include "game/presentation/anim/AnimParamId.h"
#include "tests/game/presentation/anim/anim_test_support.h"

namespace {

using hw::AnimParamId;
using engine::animation::ParamKey;

constexpr ParamKey kSpeed{"speed"};

// The same two parameters in the two orders: an id kept from one controller is the other
// parameter in the other one.
const char* kSpeedFirst = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "speed", "type": "float"}, {"name": "fear", "type": "float"}],
  "layers": [{"stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "loop": true}]}}]})";
const char* kFearFirst = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "fear", "type": "float"}, {"name": "speed", "type": "float"}],
  "layers": [{"stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "loop": true}]}}]})";

uint64_t animatorLookups() { return engine::lookupCount(engine::LookupKind::AnimatorName); }

TEST(AnimParamIds, WriteByIdWithoutLookingANameUp) {
  engine::World world;
  engine::animation::Animator* a = hw::test::makeAnimator(world, kSpeedFirst);
  AnimParamId speed;
  const uint64_t before = animatorLookups();
  for (int i = 1; i <= 50; ++i) speed.setFloat(*a, kSpeed, float(i));
  EXPECT_EQ(animatorLookups() - before, 0u);
  EXPECT_EQ(a->getFloat("speed"), 50.0f);
  EXPECT_EQ(a->getFloat("fear"), 0.0f);
}

TEST(AnimParamIds, AreFoundAgainForAnotherAnimatorOrANewController) {
  engine::World world;
  engine::animation::Animator* a = hw::test::makeAnimator(world, kSpeedFirst, "a");
  engine::animation::Animator* b = hw::test::makeAnimator(world, kFearFirst, "b");
  AnimParamId speed;
  speed.setFloat(*a, kSpeed, 1);
  speed.setFloat(*b, kSpeed, 2);  // the same helper, another animator: its own order
  EXPECT_EQ(a->getFloat("speed"), 1.0f);
  EXPECT_EQ(b->getFloat("speed"), 2.0f);
  EXPECT_EQ(b->getFloat("fear"), 0.0f);
  // a's controller is set again, with the other order: the kept id (0) is "fear" there now.
  engine::content::ContentReport report;
  a->setController(engine::animation::AnimatorControllers::fromText(kFearFirst, "test", report));
  speed.setFloat(*a, kSpeed, 3);
  EXPECT_EQ(a->getFloat("speed"), 3.0f);
  EXPECT_EQ(a->getFloat("fear"), 0.0f) << "the id is found again after the controller changed";
}

TEST(AnimParamIds, AParameterTheControllerLacksIsReportedOnceAndChangesNothing) {
  engine::World world;
  engine::animation::Animator* a = hw::test::makeAnimator(world, kSpeedFirst);
  AnimParamId missing;
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) missing.setInteger(*a, ParamKey("no such parameter"), 7);
  EXPECT_EQ(missing.getInteger(*a, ParamKey("no such parameter")), 0);
  EXPECT_EQ(log.count("no such parameter"), 1);
  EXPECT_EQ(a->getFloat("speed"), 0.0f);
  EXPECT_EQ(a->getFloat("fear"), 0.0f);
}

}  // namespace
