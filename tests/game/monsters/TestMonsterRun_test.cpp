// The whole fight of one "Test Monster" (the content template) on the obstacle course, headless:
// deployed from an instance held inactive over the stand-in spawner, it walks out of the spawn
// area and becomes reachable, wanders, is engaged when the knight comes within 10 m, keeps close,
// charges and uses its swipe on the knight; killed, it pays the crowd band's gold, leaves the
// registry and is destroyed; an in-place restart then leaves nothing registered and the gold as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/register_audio.h"
#include "engine/content/object_tree.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/register_render_types.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/presentation/register_presentation.h"
#include "game/monsters/TestMonster_kind.h"
#include "game/monsters/spawning/register_spawning.h"
#include "tests/game/monsters/MonsterField.h"

namespace hw::test {
namespace {

/// The test catalogue's strike (the stand-in killer's blow) and the test monster's swipe.
std::string runCatalogueJson() {
  return R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {
    "typeToInfo_keys": ["TestStrike", "MonsterTestStrike"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Test Strike", "inGameName": "Test Strike", "gist": "Magical",
       "_keys": ["_dmg", "_interval", "_limit", "_lifetime"],
       "_vals": [{"_defaultVal": -30}, {"_defaultVal": 0}, {"_defaultVal": 1}, {"_defaultVal": 0}]},
      {"_abilityPrefab": "Monster Test Strike", "inGameName": "Monster Test Strike", "cooldown": 2.5,
       "chargingTime": 0.8, "gist": "Physical", "_isFor_TestingGame": true,
       "_keys": ["_dmg"], "_vals": [{"_defaultVal": -6}]}
    ]}})";
}

/// The types a content template names, registered before the catalogue is read.
struct RunTypes {
  RunTypes() {
    engine::registerRenderTypes();
    engine::physics::registerPhysicsTypes();
    engine::audio::registerAudioTypes();
    engine::navigation::registerNavigationTypes();
    registerPresentationTypes();
    registerMonstersTypes();
    registerSpawningTypes();  // the template carries the standard spawn behaviour for spawn areas
    registerCombatHudTypes();
  }
};

struct RunField : RunTypes, MonsterField {
  RunField() : MonsterField(runCatalogueJson()) {}
  TestCharacter* striker = nullptr;
  void kill(Character* c) {
    if (!striker) striker = character("striker");
    c->GlueAbility(*ability(striker, -1000000.0f), 0, 1);
  }
  /// A "Test Monster" instance held inactive at `pos`, given the stand-in's spawn behaviour, deployed.
  SimpleMonster_for_MatrixAbilBrain* deployTestMonster(glm::vec3 pos, bool engaged) {
    const engine::content::Template* t = engine::content::Template::find("Test Monster");
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    engine::GameObject* go = t->instantiate(world, pos, glm::quat(1, 0, 0, 0), nullptr, true);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    EXPECT_FALSE(go->activeSelf());
    auto* m = go->getComponent<SimpleMonster_for_MatrixAbilBrain>();
    auto* spawn = go->addComponent<StandInSpawnBehavior>();
    spawn->spawnPoint = pos;
    spawn->mover = go->getComponent<engine::navigation::NavMover>();
    m->set_spawnBehavior(spawn);
    m->set_Level_1based(1);  // what a spawner sets from the scene's difficulty
    m->Deploy(engaged, spawner, nullptr, true);
    return m;
  }
};

TEST(TestMonsterRun, DeployWalkOutWanderEngageChargeUseDiePayAndRestart) {
  RunField f;
  engine::Handle<SimpleMonster_for_MatrixAbilBrain> monster(f.deployTestMonster(MonsterField::kSpawnCentre, false));
  ASSERT_TRUE(monster);
  auto* loco = monster->chaserMonsterLoco();
  auto* brain = dynamic_cast<TestMonster_AbilBrain*>(monster->matrix_AbilBrain());
  ASSERT_TRUE(loco && brain);
  EXPECT_TRUE(f.zone->isMonsterRegistered(monster.get()));
  EXPECT_EQ(f.plates->created, 1);

  // Out of the spawn area (tag 2, 8 x 8 m) to its nearest edge: reachable.
  f.runUntil(8, [&] { return loco->reachableByPlayer(); });
  ASSERT_TRUE(loco->reachableByPlayer());
  const glm::vec3 out = loco->position() - MonsterField::kSpawnCentre;
  EXPECT_GT(std::max(std::abs(out.x), std::abs(out.z)), 3.8f) << "outside the area";

  // The knight is 30 m away: not engaged, it wanders around where it first decided.
  f.runSeconds(1);
  EXPECT_FALSE(monster->isEngaged());
  EXPECT_EQ(loco->mode(), LocoNavigateMode::wanderAroundPoint);

  // The knight walks through the gap toward it; within 10 m it is engaged.
  f.loco->SetNavDestin_viaTouch(loco->position());
  f.runUntil(20, [&] { return monster->isEngaged(); });
  ASSERT_TRUE(monster->isEngaged());
  EXPECT_LE(flatDistance(f.knightPos(), loco->position()), 10.5f);

  // It closes in, charges and uses its swipe on the knight.
  const float knightFull = f.knight->character_stats().stat_pcntOfMax(StatName::health);
  f.runUntil(15, [&] { return brain->useAnimLaunches() >= 1 && brain->abil_recentInstance(); });
  ASSERT_GE(brain->useAnimLaunches(), 1);
  ASSERT_NE(brain->abil_recentInstance(), nullptr);
  EXPECT_EQ(brain->abil_recentInstance()->cdata()._targetAtBirthTime.get(), f.knight);
  // The swipe starts charging within 2.5 m of path: the monster stands well inside 4 m of the knight.
  EXPECT_LT(flatDistance(f.knightPos(), loco->position()), 4.0f);
  f.run(3);
  EXPECT_LT(f.knight->character_stats().stat_pcntOfMax(StatName::health), knightFull);

  // Killed: the crowd band "few" (no other engaged monster) pays 3, it leaves the registry at once
  // and is destroyed after its death movement.
  f.kill(monster.get());
  f.runUntil(1, [&] { return monster && monster->isDeathCleanupRunning(); });
  ASSERT_TRUE(monster);
  EXPECT_EQ(f.inventory._playerGameplay_info()._sceneGold(), 3);
  EXPECT_EQ(f.zone->numRegistredMonsters(), 0);
  EXPECT_EQ(f.plates->removed, 1);
  f.runUntil(6, [&] { return !monster; });
  EXPECT_FALSE(monster);

  // An in-place restart with a second monster deployed: nothing stays registered, no gold is paid.
  engine::Handle<SimpleMonster_for_MatrixAbilBrain> second(f.deployTestMonster({5, 0, -5}, true));
  f.run(10);
  ASSERT_TRUE(second);
  EXPECT_EQ(f.zone->numRegistredMonsters(), 1);
  Core::Restart_CurrentScenes();
  f.run(2);
  EXPECT_FALSE(second);
  EXPECT_EQ(f.zone->numRegistredMonsters(), 0);
  EXPECT_EQ(f.inventory._playerGameplay_info()._sceneGold(), 3);
}

}  // namespace
}  // namespace hw::test
