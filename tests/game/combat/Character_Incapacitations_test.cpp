/*
 * Checks how incapacitation locks and pushes turn into the values that can be read back from the
 * component. Locks are held by owner address and combine into a bit mask, and some of them also
 * forbid casting. Pushes are queued with a velocity, a duration, a kind and a fading fraction, and
 * update_PushingVecs sums them into one displacement per kind while it ages them. Three tests make
 * that call themselves; the last lets the frame driver reach it through Core's late group.
 */
#include "game/combat/Character_Incapacitations.h"

#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {
namespace {

class IncapacitationsTest : public ::testing::Test {
 protected:
  void SetUp() override { incap = world.createObject("character")->addComponent<Character_Incapacitations>(); }
  // Members are destroyed in reverse order, so this outlives world and is still there while the
  // world's components go.
  CoreClassWide classWide;
  engine::World world;
  Character_Incapacitations* incap = nullptr;
};

TEST_F(IncapacitationsTest, LocksFormTheMaskAndSilencingKindsForbidAbilities) {
  int owner1 = 0, owner2 = 0;
  incap->_incapacit_stunned.Lock(&owner1);
  EXPECT_TRUE(incap->canCastAbils());
  EXPECT_EQ(incap->curr_incapacitMask(), 2);
  incap->_incapacit_feared.Lock(&owner1);
  incap->_incapacit_feared.Lock(&owner2);
  EXPECT_FALSE(incap->canCastAbils());
  EXPECT_EQ(incap->curr_incapacitMask(), 2 | 8);
  incap->_incapacit_feared.quit_the_lock(&owner1);
  EXPECT_FALSE(incap->canCastAbils()) << "still held by the second owner";
  incap->_incapacit_feared.quit_the_lock(&owner2);
  incap->_incapacit_Silenced.Lock(&owner2);
  incap->_incapacit_rooted.Lock(&owner2);
  incap->_incapacit_dissoriented.Lock(&owner2);
  // Both fear owners have left, so bit 8 is gone, while owner1's stun was never released and still
  // gives bit 2.
  EXPECT_EQ(incap->curr_incapacitMask(), 1 | 2 | 4 | 16);
}

TEST_F(IncapacitationsTest, PushFadesOverItsLastFractionAndCountsItsLastPartialStep) {
  // 0.25 s at (4, 0, 0), fading over the last half; frames of 1/16 s (exact in binary).
  incap->add_PushVec({4, 0, 0}, 0.25f, Push_Loco_Vec::How::usual, 0.5f);
  const float d = 0.0625f;
  // The fade factor is the time left before the step over the 0.125 s fade window: 0.25, 0.1875
  // and 0.125 s left give full speed, 0.0625 s gives half. The fourth step leaves exactly 0 s, and
  // the fifth moves nothing and drops the push.
  const float expected[] = {4 * d, 4 * d, 4 * d, 4 * 0.5f * d, 0.0f};
  for (size_t i = 0; i < std::size(expected); ++i) {
    incap->update_PushingVecs(d);
    EXPECT_FLOAT_EQ(incap->pushVec_usual.x, expected[i]) << "frame " << i;
  }
  EXPECT_TRUE(incap->pushVecs().empty());

  // A push shorter than a frame step moves for its remaining time only.
  incap->add_PushVec({0, 0, 2}, 0.1f, Push_Loco_Vec::How::strong, 0.0001f);
  incap->update_PushingVecs(d);
  incap->update_PushingVecs(d);
  // The first step leaves 0.1 - 0.0625 = 0.0375 s, less than a step, so the second moves 2 *
  // 0.0375 = 0.075 and removes the push.
  EXPECT_FLOAT_EQ(incap->pushVec_strong.z, 2 * (0.1f - d));
  EXPECT_TRUE(incap->pushVecs().empty());
}

TEST_F(IncapacitationsTest, TheSpecifiedStompPushFadesFromItsFadingStart) {
  incap->add_PushVec({1, 0, 0}, 0.25f, Push_Loco_Vec::How::strong_immobilizing, 0.15f);
  const float d = 1.0f / 60;
  int fullFrames = 0, frames = 0;
  float last = 1e9f;
  while (!incap->pushVecs().empty() && frames < 100) {
    // Read before the update, which may remove the entry.
    const float before = incap->pushVecs()[0].remainingSec;
    incap->update_PushingVecs(d);
    ++frames;
    const float moved = incap->pushVecs_strongImmobil.x;
    if (before >= 0.0375f) {
      EXPECT_FLOAT_EQ(moved, d) << "full velocity at " << before << " s left";
      ++fullFrames;
    } else {
      EXPECT_LT(moved, last) << "fading at " << before << " s left";
    }
    last = moved;
    EXPECT_EQ(incap->pushVecs().empty(), before < d) << "removed in the frame its time falls below the step";
  }
  // 0.25 s is 15 steps. With 15 down to 3 steps left the time is above 0.0375 s, which makes 13
  // full frames; 2 and 1 steps left fade, and a sixteenth frame removes the push with about
  // nothing left.
  EXPECT_EQ(fullFrames, 13);
  EXPECT_EQ(frames, 16);
}

TEST_F(IncapacitationsTest, KindsAreSeparateAndOpposingPushesCancel) {
  incap->add_PushVec({3, 0, 0}, 1, Push_Loco_Vec::How::usual, 0.5f);
  incap->add_PushVec({-3, 0, 0}, 1, Push_Loco_Vec::How::usual, 0.5f);
  incap->add_PushVec({0, 1, 0}, 1, Push_Loco_Vec::How::strong, 0.5f);
  incap->add_PushVec({0, 0, 9}, 1, Push_Loco_Vec::How::strong_immobilizing, 0.0f);  // fading fraction 0: moves nothing
  incap->update_PushingVecs(0.1f);
  EXPECT_FLOAT_EQ(incap->pushVec_usual.x, 0);
  EXPECT_FLOAT_EQ(incap->pushVec_strong.y, 0.1f);
  EXPECT_EQ(incap->pushVecs_strongImmobil, glm::vec3(0));
  EXPECT_EQ(incap->pushVecs().size(), 4u);
}

TEST_F(IncapacitationsTest, LateGroupDrivesPushesAlsoWhilePausedByThePausedFrameTime) {
  auto* coreObj = world.createObject("core");
  coreObj->addComponent<Core>();
  coreObj->addComponent<CoreLate>();
  engine::FixedStepDriver driver(world);
  driver.runFrame();  // the registration takes effect in this frame's late phase
  EXPECT_EQ(incap->pushVec_usual, glm::vec3(0)) << "no pushes: zero displacements";

  incap->add_PushVec({60, 0, 0}, 10, Push_Loco_Vec::How::usual, 0.5f);
  driver.runFrame();
  EXPECT_NEAR(incap->pushVec_usual.x, 1.0f, 1e-4f);

  Core::PauseGame(true);
  driver.runFrame();
  // Pushes get the scaled frame time, so a paused frame still moves them a little: 60 * 0.0001 /
  // 60 = 0.0001.
  EXPECT_NEAR(incap->pushVec_usual.x, 0.0001f, 1e-7f) << "paused: time scale 0.0001";
  EXPECT_NEAR(incap->pushVecs()[0].remainingSec, 10.0f - 1.0f / 60 - 0.0001f / 60, 1e-5f);
  Core::PauseGame(false);

  world.destroy(incap);
  driver.runFrames(2);  // destroyed at the end of the first; the group drops it in the next late phase
  EXPECT_EQ(Core::lateUpdates().count(), 0) << "the registration leaves with the component";
}

}  // namespace
}  // namespace hw
