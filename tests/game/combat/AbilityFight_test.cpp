// A whole fight without a window: a monster's brain charges its ability (the nameplate slot shows
// the icon and the progress), is countered with a penalty, then uses the ability under its
// cooldowns; a lobbed projectile lands; a swing trail fades out and is gone.
#include <gtest/gtest.h>

#include "BrainDoubles.h"
#include "engine/core/transform.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/StandardProjectile_Abil.h"

namespace hw::test {
namespace {

TEST(AbilityFight, ChargeCounterUseUnderCooldownsProjectileAndTrail) {
  BrainWorld w;
  TestCharacter* knight = w.character("knight", 100000);
  TestCharacter* blocker = w.character("blocker");
  DecidingTestBrain* brain = w.decidingMonster("monster", {&w.strike()});
  auto* monster = static_cast<SlotMonster*>(brain->OWNER());
  brain->setInstantiator(monster->gameObject().addComponent<AbilityInstantiator>());
  brain->set_CurrentTarget(knight);
  w.run(3);

  // Charging: the slot shows the icon and a growing progress.
  ASSERT_TRUE(brain->charger->isCharging());
  EXPECT_EQ(monster->slot.shown, &w.strike());
  w.run(30);
  ASSERT_GE(monster->slot.progress.size(), 30u);
  EXPECT_GT(monster->slot.progress.back(), monster->slot.progress.front());
  EXPECT_NEAR(brain->charger->charge_pcnt_progress(), 0.25f, 0.02f);

  // Countered with a 3 s penalty: no charge until the penalty is over.
  ASSERT_TRUE(brain->tryInterrupt_MyAbility(blocker, 3.0f));
  EXPECT_EQ(brain->counters, 1);
  EXPECT_EQ(monster->slot.shown, nullptr);
  w.run(170);
  EXPECT_FALSE(brain->charger->isCharging());
  EXPECT_TRUE(brain->abilCooldowns().isGlobalCooldown());
  w.run(15);
  EXPECT_TRUE(brain->charger->isCharging());  // charging again

  // The charge completes after 2 s: the ability is used on the knight once.
  w.run(125);
  EXPECT_EQ(brain->uses, 1);
  EXPECT_TRUE(brain->abilCooldowns().isAbil_onCooldown(w.strike()));
  w.run(3);
  ASSERT_EQ(knight->hits.size(), 1u);
  EXPECT_NEAR(knight->hits[0], -30.0f, 1e-3);
  ASSERT_NE(brain->AbilInfo_recentlyCreated(), nullptr);

  // The 8 s cooldown holds the next charge back; then the brain charges again.
  w.run(60 * 7);
  EXPECT_FALSE(brain->charger->isCharging());
  w.run(60);
  EXPECT_TRUE(brain->charger->isCharging());
  EXPECT_EQ(brain->abilCooldowns().history_of_UsedAbils_cpy().size(), 1u);

  // A lobbed projectile lands once.
  auto* lob = w.world.createObject("kernel")->addComponent<TestLob>();
  lob->selfFlying = true;
  lob->InitTrajectory({0, 0, 0}, {8, 0, 0}, 8);
  engine::Handle<TestLob> lobHandle(lob);
  w.run(80);
  ASSERT_TRUE(lobHandle.get() == nullptr || lobHandle.get()->landings == 1);
  EXPECT_FALSE(lobHandle.get());  // landed, then ended

  // A trail fades out and is gone.
  engine::GameObject* hand = w.world.createObject("hand");
  auto* trail = w.world.createObject("trail")->addComponent<Abil_VFX_Swoosher>();
  trail->Init(&hand->transform());
  trail->Show(0.1f, false);
  w.run(10);
  EXPECT_FLOAT_EQ(trail->cached_visibility(), 1.0f);
  engine::Handle<Abil_VFX_Swoosher> trailHandle(trail);
  trail->Hide(0.3f, true, true);
  w.run(10);
  ASSERT_TRUE(trailHandle.get());
  EXPECT_LT(trailHandle.get()->cached_visibility(), 0.6f);
  w.run(10);
  EXPECT_FALSE(trailHandle.get());
}

}  // namespace
}  // namespace hw::test
