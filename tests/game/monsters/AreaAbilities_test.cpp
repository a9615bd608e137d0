// The monster abilities that no kind names, spawned from their catalogue rows with their templates'
// numbers: the despair zone and aura.
#include <gtest/gtest.h>

#include "game/combat/StatsExtras.h"
#include "game/foundation/Core.h"
#include "game/monsters/abilities/DespairAbilities.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

class AreaAbilities : public ::testing::Test {
 protected:
  KindsWorld w;
  Character* caster = nullptr;

  AreaAbilities() {
    caster = w.monster<SurlyEnchanter>({0, 0, 6});
    w.run(2);
  }
  static float speed(Character* c) { return c->character_stats().getCurrent_stat(StatName::movement_speed); }
  static size_t tempChanges(Character* c) {
    const StatsExtras* x = c->character_stats().statsExtras();
    return x ? x->curr_tempChanges().size() + x->max_tempChanges().size() : 0;
  }
  void moveTo(Character* c, glm::vec3 p) {
    c->transform().setPosition(p);
    w.physics.syncTransforms();
  }
};

// Despair Zone -------------------------------------------------------------------------------------------

TEST_F(AreaAbilities, ADespairZoneLiesUnderItsTargetAndHitsAndHealsWhoWalksInAndOut) {
  TestCharacter* v = w.villager({9, 0, 0});
  w.run(2);
  auto* zone = w.spawnAs<DespairZone>(caster, "DespairZone", w.knight);
  ASSERT_NE(zone, nullptr);
  EXPECT_NEAR(glm::distance(zone->zoneCenter(), w.knight->transform().position()), 0.0f, 1e-4f)
      << "on the ground below the target, not at the aimed spot";
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 100 - 35, 1e-3) << "the knight stands in it from the start";
  EXPECT_NEAR(w.health(v), 100, 1e-3);
  const float before = speed(v);
  moveTo(v, {2, 0, 0});
  w.run(3);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3);
  EXPECT_NEAR(speed(v), before + zone->slowDownPercent, 1e-4);
  w.run(30);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3) << "one blow for one entry";
  moveTo(v, {9, 0, 0});
  w.run(3);
  EXPECT_NEAR(w.health(v), 100, 1e-3) << "the blow comes back as a heal";
  EXPECT_FLOAT_EQ(speed(v), before);
  moveTo(v, {2, 0, 0});
  w.run(3);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3) << "re-entry hits again";
}

TEST_F(AreaAbilities, AtTheZonesEndWhoIsInsideKeepsTheBlowButLosesTheSpeedChangeAndNothingStaysAfterIt) {
  const float before = speed(w.knight);
  engine::Handle<CharacterAbility> zone = w.spawn(caster, "DespairZone", w.knight);
  w.run(3);
  ASSERT_GT(speed(w.knight), before);
  w.runSeconds(10.2f);
  EXPECT_FLOAT_EQ(speed(w.knight), before) << "the speed change leaves at the end of the zone's time";
  EXPECT_NEAR(w.health(w.knight), 100 - 35, 1e-3);
  EXPECT_TRUE(zone.get()) << "the ability waits for its effect";
  w.runSeconds(2.2f);
  EXPECT_FALSE(zone.get());
  EXPECT_EQ(tempChanges(w.knight), 0u);
  EXPECT_EQ(w.knight->gluedAbilities().gluedCount(), 0);
}

TEST_F(AreaAbilities, AZoneDestroyedEarlyTakesItsSpeedChangeAwayFromEverybody) {
  TestCharacter* v = w.villager({1, 0, 0});
  w.run(2);
  const float knightBefore = speed(w.knight), villagerBefore = speed(v);
  auto* zone = w.spawnAs<DespairZone>(caster, "DespairZone", w.knight);
  ASSERT_NE(zone, nullptr);
  engine::Handle<CharacterAbility> h(zone);
  engine::Handle<engine::GameObject> fx(zone->zoneInstance());
  w.run(3);
  ASSERT_GT(speed(v), villagerBefore);
  zone->KillAbility(0);
  w.run(3);
  EXPECT_FALSE(h.get());
  EXPECT_FALSE(fx.get()) << "the zone effect goes with it";
  EXPECT_FLOAT_EQ(speed(w.knight), knightBefore);
  EXPECT_FLOAT_EQ(speed(v), villagerBefore);
  EXPECT_EQ(tempChanges(v), 0u);
}

TEST_F(AreaAbilities, ARestartDuringAZoneRestoresTheKnightsSpeedExactly) {
  const float before = speed(w.knight);
  engine::Handle<CharacterAbility> zone = w.spawn(caster, "DespairZone", w.knight);
  w.run(3);
  ASSERT_GT(speed(w.knight), before);
  // The knight's restore runs before the zone's end: the end must not take the change away twice.
  Core::Restart_CurrentScenes();
  w.run(3);
  EXPECT_FALSE(zone.get());
  EXPECT_FLOAT_EQ(speed(w.knight), before);
  EXPECT_EQ(tempChanges(w.knight), 0u);
}

// Despair Aura -------------------------------------------------------------------------------------------

TEST_F(AreaAbilities, TheAuraGrowsUnderItsTargetAndHitsEachCharacterOnceForItsLife) {
  TestCharacter* near = w.villager({1.2f, 0, 0});
  TestCharacter* edge = w.villager({5.0f, 0, 0});  // reached at about 4.6 m: radius 1 + 2 m/s x 1.8 s
  TestCharacter* far = w.villager({9.0f, 0, 0});   // beyond 1 + 2 x 3 + 0.4
  w.run(2);
  auto* aura = w.spawnAs<DespairAura>(caster, "DespairAura", w.knight);
  ASSERT_NE(aura, nullptr);
  engine::Handle<CharacterAbility> h(aura);
  EXPECT_NEAR(glm::distance(aura->center(), glm::vec3(0)), 0.0f, 1e-4f);
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 90, 1e-3);
  EXPECT_NEAR(w.health(near), 90, 1e-3);
  EXPECT_NEAR(w.health(edge), 100, 1e-3);
  w.runSeconds(3.2f);
  EXPECT_FALSE(h.get());
  EXPECT_NEAR(w.health(w.knight), 90, 1e-3) << "once, however long it stands inside";
  EXPECT_NEAR(w.health(near), 90, 1e-3);
  EXPECT_NEAR(w.health(edge), 90, 1e-3);
  EXPECT_NEAR(w.health(far), 100, 1e-3);
}

TEST_F(AreaAbilities, AnAuraWithoutATargetEndsAtOnceAndHitsNobody) {
  engine::Handle<CharacterAbility> aura = w.spawn(caster, "DespairAura", nullptr);
  ASSERT_TRUE(aura.get());
  EXPECT_FALSE(aura->isActive());
  w.run(3);
  EXPECT_FALSE(aura.get());
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3);
}

}  // namespace
}  // namespace hw::test
