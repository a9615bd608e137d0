// The knight sample played headless with its scripted fingers: the knight walks around the ruined
// wall to the held point, the first tap fires the swing (the button flips, the cooldowns start),
// the guard's tap keeps its button's side while it is channelled and flips it when it is full; the
// knight wears its starting gear, the HUD's health bar follows it and the camera rig trails it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "game/combat/abilities/AbilsCooldownController.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"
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

TEST(KnightSample, TheKnightWearsItsStartingGearAndTheHudShowsItsHealth) {
  KnightSampleWorld w(960, 540);
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  auto* gear = dynamic_cast<CurrentGear_Holder*>(knight->currGear_holder());
  ASSERT_NE(gear, nullptr) << "the template's holder is the knight's";
  w.run(4);  // the holder equips on its first frame, the pieces attach in the next
  struct Row {
    CharacterBodypart part;
    uint32_t id;
  };
  for (const Row& row : {Row{CharacterBodypart::cloak_Transf, 88}, Row{CharacterBodypart::rightPalmGrip_Transf, 89}}) {
    SCOPED_TRACE(static_cast<int>(row.part));
    EXPECT_EQ(gear->what_GearPiece_id(row.part), row.id);
    GearPiece* piece = gear->what_GearPiece(row.part);
    ASSERT_NE(piece, nullptr) << "the item's worn template gives a piece";
    EXPECT_EQ(piece->transform().parent(), knight->interpret_pivot(row.part)) << "attached at its body point";
    EXPECT_TRUE(piece->gameObject().activeInHierarchy()) << "shown";
  }
  Healthbar_UI_2D* bar = w.sample->healthBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->OWNER_char(), knight);
}

TEST(KnightSample, TheCameraRigTrailsTheWalkingKnightAndSettlesAtItsOffset) {
  KnightSampleWorld w(960, 540);
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  engine::Transform* rig = &cam->transform();
  while (rig->parent()) rig = rig->parent();  // the rig is the camera's topmost parent
  ASSERT_NE(rig, &cam->transform());
  w.run(3);
  const glm::vec3 offset = rig->position() - knight->transform().position();
  w.run(900);  // the walk to the held point is over well before this (about 7 s)
  const glm::vec3 now = rig->position() - knight->transform().position();
  EXPECT_GT(glm::length(knight->transform().position() - glm::vec3(0, 0, -10)), 10.0f) << "the knight walked";
  EXPECT_LT(glm::length(now - offset), 0.1f) << "the rig settled at the offset it started with";
}

}  // namespace
}  // namespace hw::test
