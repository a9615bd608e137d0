// The knight sample played headless with its scripted fingers: the knight walks around the ruined
// wall to the held point, the first tap fires the swing (the button flips, the cooldowns start),
// the guard's tap keeps its button's side while it is channelled and flips it when it is full.
#include <gtest/gtest.h>

#include <cmath>

#include "game/combat/abilities/AbilsCooldownController.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/knight_sample_world.h"

namespace hw::test {
namespace {

float flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(KnightSample, TheKnightWalksAroundTheWallAndTheButtonsFireTheirAbilities) {
  KnightSampleWorld w(960, 540);
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  ASSERT_EQ(PlayerCharacter::instance(), knight);
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());
  ASSERT_NE(brain, nullptr);
  PlayerAbilActionButton* swing = w.sample->button(0);
  PlayerAbilActionButton* guard = w.sample->button(3);
  ASSERT_TRUE(swing && guard);

  w.run(3);
  const glm::vec3 start = knight->transform().position();
  EXPECT_LT(flat(start, {0, 0, -10}), 0.3f) << "on the field's start point";

  bool crossedBesideTheWall = true, crossed = false;
  float prevZ = start.z;
  for (int f = 3; f < 700; ++f) {
    w.run();
    const int frame = f + 1;
    const glm::vec3 p = knight->transform().position();
    if (prevZ < 0 && p.z >= 0) {
      crossed = true;
      crossedBesideTheWall = p.x > 7 || p.x < -11;  // the wall spans x = -11 .. 7 at z = 0
    }
    prevZ = p.z;
    if (frame == demo::kFirstTapFrame + 12) {  // the tap's up, a few frames after its down
      EXPECT_FALSE(swing->isShowingFront()) << "the swing's button flipped to its other side";
      EXPECT_TRUE(brain->abilCooldowns().isAbil_onCooldown(*swing->frontAbil()));
      EXPECT_EQ(brain->historySize(), 1u);
    }
    if (frame == demo::kGuardTapFrame + 30) {
      EXPECT_TRUE(guard->isShowingFront()) << "a channelled ability keeps its side";
      EXPECT_EQ(brain->historySize(), 2u);
    }
  }
  EXPECT_TRUE(crossed);
  EXPECT_TRUE(crossedBesideTheWall) << "around the wall, not through it";
  EXPECT_LT(flat(knight->transform().position(), demo::kScriptedDestination), 1.0f);
  EXPECT_FALSE(guard->isShowingFront()) << "the guard's button flipped when its channel was full";
}

}  // namespace
}  // namespace hw::test
