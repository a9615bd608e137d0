/*
 * Builds small chains of monster areas under one manager, steps the world frame by frame and
 * checks which areas have decided their monsters, which monsters stand in the world and which were
 * held back. Each test calls build() first and then w.run(), because deciding and deploying happen
 * over frames; after that it reads the areas through decided() and placed(). Entering an area is
 * driven in two ways: directly through the manager, or through the area's trigger callback with a
 * collider. The manager is reached through its static instance(), and the tutorial flags are
 * static as well.
 */
#include <gtest/gtest.h>

#include "SpawningWorld.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"

namespace hw::test {
namespace {

// A chain of areas under one manager: a (beginner) -> b -> c -> d, each with one zone link at its
// own x and one dig-out link, deciding one monster named after it (held back from 2 up: the share
// is 0.5, so two monsters give one held back).
class SpawnManagerTest : public ::testing::Test {
 protected:
  SpawningWorld w;
  engine::GameObject* root = nullptr;
  std::vector<MonsterSpawner*> areas;

  // The monster's cost is 100 / monstersPerArea, so 2 gives a cost of 50 and the budget of 100
  // buys exactly two. managerFirst only changes whether the manager component is added before or
  // after the areas exist.
  void build(int count, bool withManager = true, int monstersPerArea = 2, bool managerFirst = false) {
    root = w.world.createObject("spawn manager");
    if (withManager && managerFirst) root->addComponent<MonsterSpawn_Manager>();
    for (int i = 0; i < count; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      MonsterSpawner* s = w.area(name, i == 0, root);
      s->_maxPcnt_deferredMonsters = 0.5f;
      w.link(&s->gameObject(), SpawnType::InstantSpawnInZone, {20.0f * static_cast<float>(i), 0, 0});
      w.link(&s->gameObject(), SpawnType::DigOut, {20.0f * static_cast<float>(i), 0, 5});
      const std::string t = w.monsterTemplate(SpawnType::InstantSpawnInZone | SpawnType::DigOut, "monster " + name);
      s->_difficul_to_monsters = {{{SpawningWorld::row(t, 100 / monstersPerArea)}}};
      areas.push_back(s);
    }
    // Links run one way, from each area to the next, and the last area gets none. This needs its
    // own loop because an area's neighbour must already exist when the handle is made.
    for (int i = 0; i + 1 < count; ++i)
      areas[static_cast<size_t>(i)]->_spawnerNeighbors = {engine::Handle<MonsterSpawner>(areas[static_cast<size_t>(i) + 1])};
    if (withManager && !managerFirst) root->addComponent<MonsterSpawn_Manager>();
  }
  // Finds monsters by the name build() gave their template, so both must keep the "monster " plus
  // letter pattern.
  int placed(int i) { return w.monstersNamed("monster " + std::string(1, static_cast<char>('a' + i))); }
  bool decided(int i) { return areas[static_cast<size_t>(i)]->monstersDecided(); }
};

TEST_F(SpawnManagerTest, TheBeginnerAndTwoStepsAroundItFillAtTheStart) {
  build(4);
  w.run(6);
  EXPECT_TRUE(decided(0));
  EXPECT_TRUE(decided(1));
  EXPECT_TRUE(decided(2));
  EXPECT_FALSE(decided(3)) << "three steps away";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(placed(i), 1) << "one instant, one held back, area " << i;
  EXPECT_EQ(placed(3), 0);
  // Only active monsters are checked: the instant ones must stand there without being engaged,
  // since nobody has entered an area yet.
  for (SpawnTestMonster* m : w.world.findAll<SpawnTestMonster>()) {
    if (m->gameObject().activeSelf()) {
      EXPECT_FALSE(m->isEngaged());
    }
  }
}

TEST_F(SpawnManagerTest, EnteringAnAreaReleasesItsHeldBackMonstersEngagedAndFillsFurtherOn) {
  build(4);
  w.run(6);
  MonsterSpawn_Manager* manager = MonsterSpawn_Manager::instance();
  ASSERT_NE(manager, nullptr);
  // Skips the trigger and tells the manager directly. From b, c is one step away and d two, so d
  // is decided only now.
  manager->MonsterSpawnerEntered(areas[1]);
  EXPECT_FALSE(manager->isUnvisited(areas[1]));
  EXPECT_TRUE(decided(3)) << "two neighbour steps beyond the entered area";
  w.run(30);
  EXPECT_EQ(placed(1), 2) << "its held-back monster came in";
  EXPECT_EQ(placed(0), 1) << "the beginner was not entered";
  EXPECT_EQ(placed(3), 1);
  int engaged = 0;
  // The whole && chain is the condition of the ?:, so each active, engaged "monster b" adds 1. Of
  // the two, only the held-back one comes engaged.
  for (SpawnTestMonster* m : w.world.findAll<SpawnTestMonster>())
    engaged += m->gameObject().name() == "monster b" && m->gameObject().activeSelf() && m->isEngaged() ? 1 : 0;
  EXPECT_EQ(engaged, 1);
}

TEST_F(SpawnManagerTest, TheKnightInTheTriggerMarksTheAreaVisitedOnce) {
  build(2);
  engine::GameObject* knightBody = w.world.createObject("knight body");
  // The layer marks this collider as the knight's; the collider made further down without it must
  // leave its area unvisited.
  knightBody->setLayer(engine::Layers::project().nameToLayer("Player"));
  auto* col = knightBody->addComponent<engine::physics::BoxCollider>();
  w.run(6);
  areas[1]->OnTriggerStay_FromChild(*col);
  w.run(1);
  EXPECT_TRUE(areas[1]->wasVisited());
  w.run(30);
  EXPECT_EQ(placed(1), 2);
  // A stay callback repeats while the knight remains inside, so a second call must not release
  // anything again.
  areas[1]->OnTriggerStay_FromChild(*col);
  w.run(30);
  EXPECT_EQ(placed(1), 2) << "entered once per run";
  engine::GameObject* other = w.world.createObject("not the knight");
  auto* otherCol = other->addComponent<engine::physics::BoxCollider>();
  areas[0]->OnTriggerStay_FromChild(*otherCol);
  w.run(1);
  EXPECT_FALSE(areas[0]->wasVisited());
}

TEST_F(SpawnManagerTest, TheTutorialSuppressesFillingAndReleasingButAreasStillMarkThemselvesVisited) {
  // Set before build(), so that the manager finds the flag raised from its first frame on.
  BasicTutorialManager::isWaitingToShowTutorial(true);
  build(3);
  w.run(6);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(decided(i));
  // One flag goes down and the other up with no frame between them, so each is seen to suppress
  // filling without the other.
  BasicTutorialManager::isWaitingToShowTutorial(false);
  BasicTutorialManager::isShowingTutorial(true);
  engine::GameObject* knightBody = w.world.createObject("knight body");
  knightBody->setLayer(engine::Layers::project().nameToLayer("Player"));
  auto* col = knightBody->addComponent<engine::physics::BoxCollider>();
  areas[0]->OnTriggerStay_FromChild(*col);
  w.run(10);
  EXPECT_TRUE(areas[0]->wasVisited());
  EXPECT_FALSE(decided(1));
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
}

TEST_F(SpawnManagerTest, ARestartDecidesAgainFromTheBeginning) {
  build(3);
  w.run(6);
  MonsterSpawn_Manager::instance()->MonsterSpawnerEntered(areas[0]);
  w.run(30);
  // Accepts either record of the visit, the area's own mark or the manager's list, because the
  // entry went straight to the manager.
  ASSERT_TRUE(areas[0]->wasVisited() || !MonsterSpawn_Manager::instance()->isUnvisited(areas[0]));
  Core::Restart_CurrentScenes();
  // Restart destroys the deployed monsters; the areas clear first, then the manager re-decides.
  EXPECT_TRUE(decided(0));
  EXPECT_TRUE(decided(1));
  EXPECT_TRUE(decided(2));
  EXPECT_FALSE(areas[0]->wasVisited());
  EXPECT_TRUE(MonsterSpawn_Manager::instance()->isUnvisited(areas[0]));
  w.run(6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(placed(i), 1) << i;
}

// As scenes place it: the manager made before its areas still decides them with their links, and
// a restart still clears the areas before the manager decides again.
TEST_F(SpawnManagerTest, AManagerMadeBeforeItsAreasFillsThemWithTheirLinksAndRestartsAfterThem) {
  build(3, true, 2, /*managerFirst=*/true);
  w.run(6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(decided(i)) << i;
    EXPECT_EQ(placed(i), 1) << "one instant, one held back, area " << i;
    // Two monsters at a share of 0.5 hold back one, which needs the dig-out link to be known when
    // the manager decides.
    EXPECT_EQ(areas[static_cast<size_t>(i)]->dispencer()->deferredSpawning().size(), 1u) << i;
  }
  MonsterSpawn_Manager::instance()->MonsterSpawnerEntered(areas[0]);
  w.run(30);
  Core::Restart_CurrentScenes();
  // In the opposite order the area would wipe the fresh decision and this would be false.
  EXPECT_TRUE(decided(0)) << "decided again after the area's own restart step";
  EXPECT_TRUE(MonsterSpawn_Manager::instance()->isUnvisited(areas[0]));
  w.run(6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(placed(i), 1) << i;
}

TEST_F(SpawnManagerTest, NothingFillsUntilTheKnightHasCompletedItsInitialisation) {
  PlayerCharacter::ResetClassWide_forTests();
  // The world comes with a knight, so it is removed before build() to leave the manager waiting.
  w.world.destroy(&w.knight->gameObject());
  build(2);
  w.run(10);
  EXPECT_FALSE(decided(0));
  ASSERT_TRUE(MonsterSpawn_Manager::instance()->isReInitRunning());
  engine::GameObject* k = w.world.createObject("late knight");
  k->transform().setPosition({0, 0, -100});
  k->addComponent<TestKnightForMonsters>();
  w.run(6);
  EXPECT_TRUE(decided(0));
  EXPECT_TRUE(decided(1));
}

TEST_F(SpawnManagerTest, ASecondManagerDestroysItself) {
  build(1);
  w.run(3);
  auto* second = w.world.createObject("second")->addComponent<MonsterSpawn_Manager>();
  // A handle turns false once its object is destroyed, whereas the raw pointer would dangle after
  // the next frames.
  const engine::Handle<MonsterSpawn_Manager> h(second);
  w.run(3);
  EXPECT_FALSE(h);
  EXPECT_NE(MonsterSpawn_Manager::instance(), nullptr);
}

}  // namespace
}  // namespace hw::test
