// The "Test Field" filling itself, played headless at difficulty 0 with the knight sample's
// scripted walk around the wall: the beginner area and the two areas after it fill at the start;
// three villagers arrive over the shuffled links and follow the second finger in formation;
// walking into an area releases its held-back monster and fills the area beyond; a villager dies
// on its timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/type_registry.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/monsters/spawning/SpawnerLink.h"
#include "game/player/villagers/Villager.h"
#include "tests/apps/field_spawns_world.h"

namespace hw::test {
namespace {

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

/// One fatal tick on its target.
class FieldRunBlow : public CharacterAbility {
 protected:
  void OnSceneRestart() override {}
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>&) override {
    return HealthChange_AbilOutput(-1000000.0f, false);
  }
};

class FieldSpawnsTest : public ::testing::Test {
 protected:
  FieldSpawnsWorld w;

  MonsterSpawner* area(const std::string& name) {
    for (MonsterSpawner* s : w.world.findAll<MonsterSpawner>(true))
      if (s->gameObject().name() == name) return s;
    return nullptr;
  }
  std::vector<MonsterCharacter*> monsters() {
    std::vector<MonsterCharacter*> out;
    for (MonsterCharacter* m : w.world.findAll<MonsterCharacter>())
      if (m->gameObject().name() == "Test Monster" && !m->is_will_die()) out.push_back(m);
    return out;
  }
  /// Runs until `done` holds or `limit` frames have run; true when it held.
  template <class F>
  bool runUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      w.run(1);
    }
    return done();
  }
  void kill(Character* victim) {
    auto& r = engine::TypeRegistry::instance();
    if (!r.find<FieldRunBlow>()) r.add<FieldRunBlow, CharacterAbility>("FieldRunBlow");
    auto* blow = w.world.createObject("Fatal Blow")->addComponent<FieldRunBlow>();
    AbilityInstantiator::fillIn_OWNER_vars_forAbil_instance(*blow, PlayerCharacter::instance());
    victim->GlueAbility(*blow, 0, 1);
  }
};

TEST_F(FieldSpawnsTest, TheFieldFillsAheadOfTheKnightAndTheVillagersFollowTheSecondFinger) {
  ASSERT_TRUE(w.enabled);
  MonsterSpawner* meadow = area("Camp Meadow");
  MonsterSpawner* wallEnd = area("Wall End");
  MonsterSpawner* wood = area("Wild Wood");
  MonsterSpawner* hollow = area("Spawn Hollow Area");
  ASSERT_TRUE(meadow && wallEnd && wood && hollow);
  w.run(10);
  ASSERT_NE(MonsterSpawn_Manager::instance(), nullptr);

  // At the start: the beginner, its neighbour and the one after that decide three monsters each
  // (cost 30 of 100), two appear in their zones at once, one is held back for a dig-out.
  EXPECT_TRUE(meadow->monstersDecided());
  EXPECT_TRUE(wallEnd->monstersDecided());
  EXPECT_TRUE(wood->monstersDecided());
  EXPECT_FALSE(hollow->monstersDecided()) << "three steps from the beginner";
  for (MonsterSpawner* s : {meadow, wallEnd, wood}) {
    EXPECT_EQ(s->dispencer()->deferredSpawning().size(), 1u) << s->gameObject().name();
    EXPECT_TRUE(s->dispencer()->instantSpawning().empty()) << "deployed one per frame, then emptied";
  }
  std::vector<MonsterCharacter*> first = monsters();
  ASSERT_EQ(first.size(), 6u);
  for (MonsterCharacter* m : first) {
    EXPECT_FALSE(m->isEngaged());
    const glm::vec3 p = m->transform().position();
    // In one of the three zones (each within 4 m of its area's centre), not parked far away.
    float nearest = 1e9f;
    for (MonsterSpawner* s : {meadow, wallEnd, wood}) nearest = std::min(nearest, flat(p, s->transform().position()));
    EXPECT_LT(nearest, 5.0f);
  }

  // Three villagers, one on each of the spawner's links, each holding a HUD slot.
  DefZone* group = DefZone::instance();
  ASSERT_NE(group, nullptr);
  std::vector<Villager*> villagers = group->getCopy_ofRegisteredVillagers();
  ASSERT_EQ(villagers.size(), 3u);
  std::set<const SpawnerLink*> usedLinks;
  std::vector<SpawnerLink*> links;
  for (SpawnerLink* l : w.world.findAll<SpawnerLink>())
    if (l->gameObject().name() == "Villager Link") links.push_back(l);
  ASSERT_EQ(links.size(), 3u);
  for (Villager* v : villagers) {
    for (SpawnerLink* l : links)
      if (flat(v->transform().position(), l->transform().position()) < 1.2f) usedLinks.insert(l);
  }
  EXPECT_EQ(usedLinks.size(), 3u) << "one villager per link";
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(VillagerHudSlots_Panel::instance()->_villager_hud_data[i]->isFree());

  // The knight's walk around the wall's end crosses the meadow: its held-back monster digs out at
  // its point, engaged (the area two steps on, the wood, is filled already).
  ASSERT_TRUE(runUntil([&] { return meadow->wasVisited(); }, 900)) << "the knight walked into the meadow";
  const glm::vec3 digOut = meadow->transform().position() + glm::vec3(3, 0, -3);
  auto engagedAtDigOut = [&] {
    int n = 0;
    for (MonsterCharacter* m : monsters())
      if (m->isEngaged() && flat(m->transform().position(), digOut) < 1.0f) ++n;
    return n;
  };
  ASSERT_TRUE(runUntil([&] { return engagedAtDigOut() == 1; }, 60)) << "the held-back monster dug out";
  EXPECT_EQ(monsters().size(), 7u);
  EXPECT_FALSE(hollow->monstersDecided());

  // The villagers followed the second finger around the wall (about 22 m, some 8 s at their pace;
  // 15 s after the finger left): each stands at its formation place and the formation is centred
  // on the pressed point (the mover stops within 0.2 m, so 1 m is wide).
  const int fingerUpFrame = demo::kFieldVillagerFingerFrame + demo::kFieldVillagerFingerHold;
  w.run(std::max<int>(0, fingerUpFrame + 900 - static_cast<int>(w.world.clock().frameCount)));
  villagers = group->getCopy_ofRegisteredVillagers();
  ASSERT_EQ(villagers.size(), 3u);
  glm::vec3 mean(0);
  for (Villager* v : villagers) {
    EXPECT_LT(flat(v->transform().position(), group->getVillagerDestination(v)), 1.0f) << v->gameObject().name();
    mean += v->transform().position() / 3.0f;
  }
  EXPECT_LT(flat(mean, demo::kFieldVillagerPoint), 1.5f) << "centred on the second finger's point";

  // A villager dies on its timeline: 2 s of its death and a 0.6 s dissolve, then its slot is free.
  Villager* victim = villagers[0];
  const engine::Handle<Villager> h(victim);
  kill(victim);
  ASSERT_TRUE(runUntil([&] { return !h || victim->is_will_die(); }, 10));
  ASSERT_TRUE(h);
  const double diedAt = w.world.clock().time;
  ASSERT_TRUE(runUntil([&] { return !h; }, 600));
  const double lasted = w.world.clock().time - diedAt;
  EXPECT_GT(lasted, 2.4);
  EXPECT_LT(lasted, 2.9);
  EXPECT_EQ(group->numRegisteredVillagers(), 2);
  int freeSlots = 0;
  for (size_t i = 0; i < 3; ++i) freeSlots += VillagerHudSlots_Panel::instance()->_villager_hud_data[i]->isFree() ? 1 : 0;
  EXPECT_EQ(freeSlots, 1);
}

TEST_F(FieldSpawnsTest, WalkingOnIntoTheWallEndReleasesItsHeldBackMonsterAndFillsTheHollow) {
  MonsterSpawner* wallEnd = area("Wall End");
  MonsterSpawner* hollow = area("Spawn Hollow Area");
  ASSERT_TRUE(wallEnd && hollow);
  ASSERT_TRUE(runUntil([&] { return wallEnd->wasVisited(); }, 1500)) << "the walk goes round the wall's end";
  // Two steps on from the wall end: the hollow decides and its two instant monsters appear in it.
  EXPECT_TRUE(hollow->monstersDecided());
  w.run(10);
  int inHollow = 0;
  for (MonsterCharacter* m : monsters()) inHollow += flat(m->transform().position(), hollow->transform().position()) < 3.0f;
  EXPECT_EQ(inHollow, 2);
  // Its held-back monster digs out of its zone link, engaged.
  const glm::vec3 zone = wallEnd->transform().position() + glm::vec3(2, 0, -2);
  ASSERT_TRUE(runUntil([&] {
    for (MonsterCharacter* m : monsters())
      if (m->isEngaged() && flat(m->transform().position(), zone) < 1.6f) return true;
    return false;
  }, 60)) << "the dig-out-in-zone monster came";
}

}  // namespace
}  // namespace hw::test
