// The storage of ability instances made ready ahead of play: what a kind's brain says it carries
// (set up or not, held inactive in a tree), and the fight zone's room for a crowd past the load's:
// at the frame step after the room grew, every monster of the room may use every ability it
// carries at once without a build taking list storage of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/spare_storage.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/StatChanges_History.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

struct KindCase {
  const char* templateName;
  MonsterKind kind;
};
constexpr KindCase kKinds[] = {
    {"Skeleton", MonsterKind::Skeleton},   {"Spear Orc", MonsterKind::SpearOrc}, {"Archer Orc", MonsterKind::Archer},
    {"Enchanter", MonsterKind::Enchanter}, {"Tree Stump", MonsterKind::Stump},   {"Beetle", MonsterKind::Beetle},
    {"Toad", MonsterKind::Toad},
};

std::set<std::string> classesOf(const std::vector<const AbilityInfo*>& infos) {
  std::set<std::string> out;
  for (const AbilityInfo* i : infos) out.insert(i && i->abilType() ? std::string(i->abilType()->name) : "?");
  return out;
}

std::set<std::string> ruleClasses(MonsterKind kind, std::initializer_list<int> levels) {
  std::set<std::string> out;
  for (int level : levels)
    for (const KindRule& r : kindRules(kind, level, false)) out.insert(std::string(r.abilityClass));
  return out;
}

engine::GameObject* heldInactive(engine::World& world, const std::string& templateName) {
  const engine::content::Template* t = engine::content::Template::find(templateName);
  return t ? t->instantiate(world, glm::vec3(0), glm::quat(1, 0, 0, 0), nullptr, true) : nullptr;
}

// A spawner's crowd is made ready from trees held inactive, before any brain is set up and before
// the spawns' levels are chosen: the tree must tell every level's abilities, and a set-up brain
// its own level's.
TEST(AbilitiesCarried, AKindsTreeHeldInactiveCarriesEveryLevelsAbilitiesAndADeployedOneItsLevels) {
  KindsWorld w;
  for (const KindCase& kc : kKinds) {
    SCOPED_TRACE(kc.templateName);
    engine::GameObject* held = heldInactive(w.world, kc.templateName);
    ASSERT_NE(held, nullptr);
    auto* brain = held->getComponentInChildren<AbilityBrain>(true);
    ASSERT_NE(brain, nullptr);
    std::vector<const AbilityInfo*> carried{nullptr};  // a kept list: emptied first
    brain->abilitiesCarried(carried);
    EXPECT_EQ(classesOf(carried), ruleClasses(kc.kind, {1, 2, 5}));
    EXPECT_EQ(carried.size(), classesOf(carried).size()) << "each ability once";

    engine::GameObject* go = heldInactive(w.world, kc.templateName);
    auto* monster = go->getComponent<MonsterCharacter>();
    ASSERT_NE(monster, nullptr);
    monster->set_Level_1based(1);
    monster->Deploy(true, nullptr, nullptr, true);
    auto* deployedBrain = dynamic_cast<AbilityBrain*>(monster->abilityBrain());
    ASSERT_NE(deployedBrain, nullptr);
    deployedBrain->abilitiesCarried(carried);
    EXPECT_EQ(classesOf(carried), ruleClasses(kc.kind, {1}));
  }
}

TEST(AbilityRoom, PastTheLoadsRoomTheNextFrameMakesReadyEveryAbilityOfEveryMonsterOfTheRoom) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  KindsWorld w;
  auto& lists = engine::spareFieldLists<engine::Handle<engine::Component>>();
  // Lists kept by earlier builds are held aside, so that what is kept below is what was made.
  std::vector<std::vector<engine::Handle<engine::Component>>> aside;
  auto holdAside = [&] {
    while (lists.size() > 0) aside.push_back(lists.take());
  };
  // A crowd of the seven kinds in turn, one more than the load's room.
  std::vector<MonsterCharacter*> crowd;
  for (size_t i = 0; i < 121; ++i) {
    engine::GameObject* go = heldInactive(w.world, kKinds[i % std::size(kKinds)].templateName);
    ASSERT_NE(go, nullptr);
    crowd.push_back(go->getComponent<MonsterCharacter>());
    w.zone->RegisterMonster(crowd.back());
  }
  holdAside();
  w.run(2);  // the zone's frame step (Core's first frame starts the registered steps)
  const size_t prepared = lists.size();
  EXPECT_GT(prepared, 0u) << "the room grew to 184: its abilities' lists are kept at the next step";
  w.run(2);
  EXPECT_EQ(lists.size(), prepared) << "once";

  // Every monster of the room (the registered ones in turn stand for those to come) uses every
  // ability it carries, all alive at once.
  auto useAll = [&](engine::World& into, std::vector<engine::GameObject*>& uses) {
    std::vector<const AbilityInfo*> carried;
    for (size_t i = 0; i < 184; ++i) {
      auto* brain = dynamic_cast<AbilityBrain*>(crowd[i % crowd.size()]->abilityBrain());
      ASSERT_NE(brain, nullptr);
      brain->abilitiesCarried(carried);
      for (const AbilityInfo* info : carried) uses.push_back(heldInactive(into, std::string(info->_abilityPrefab.name)));
    }
  };
  std::vector<engine::GameObject*> uses;
  useAll(w.world, uses);
  EXPECT_TRUE(std::all_of(uses.begin(), uses.end(), [](engine::GameObject* g) { return g != nullptr; }));
  const size_t taken = prepared - lists.size();
  // The lists those uses hold: the same uses built from nothing kept, and freed.
  holdAside();
  {
    engine::World scratch;
    std::vector<engine::GameObject*> again;
    useAll(scratch, again);
  }
  const size_t held = lists.size();
  EXPECT_GT(held, 0u) << "the crowd's abilities hold lists of references";
  EXPECT_EQ(taken, held) << "every list the uses hold was one kept for them";
  for (auto& l : aside) lists.giveBack(std::move(l));
}

// Each step of the room counts the abilities it made ready with those of the steps before: the
// characters the crowd fights (the knight and three villagers) each find a type table for every
// ability of the room so far.
TEST(AbilityRoom, EachStepPreparesTheCrowdsTargetsForEveryAbilityOfTheRoomSoFar) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  KindsWorld w;
  CombatSpares spares(w.world);
  std::vector<MonsterCharacter*> crowd;
  auto registerUpTo = [&](size_t n) {
    while (crowd.size() < n) {
      engine::GameObject* go = heldInactive(w.world, kKinds[crowd.size() % std::size(kKinds)].templateName);
      ASSERT_NE(go, nullptr);
      crowd.push_back(go->getComponent<MonsterCharacter>());
      w.zone->RegisterMonster(crowd.back());
    }
  };
  // What the steps make ready: one instance of each ability a monster of the room carries, the
  // registered ones in turn standing for those to come.
  auto carriedBy = [&](size_t from, size_t to) {
    size_t n = 0;
    std::vector<const AbilityInfo*> carried;
    for (size_t i = from; i < to; ++i) {
      dynamic_cast<AbilityBrain*>(crowd[i % crowd.size()]->abilityBrain())->abilitiesCarried(carried);
      n += carried.size();
    }
    return n;
  };
  auto tablesFor = [&](size_t abilities) {
    size_t slots = 2 * CombatSpares::kFirstTypeTableSlots;
    while (slots / 2 < abilities) slots *= 2;
    return spares.keptBlocks(slots * StatChanges_History::kTypeSlotBytes);
  };
  registerUpTo(121);
  w.run(2);  // the room grew to 184
  const size_t first = carriedBy(0, 184);
  EXPECT_EQ(tablesFor(first), 4u);
  registerUpTo(185);
  w.run(2);  // to 248
  const size_t all = first + carriedBy(184, 248);
  ASSERT_GT(tablesFor(all), 0u) << first << " then " << all << " abilities";
  EXPECT_EQ(tablesFor(all), 4u);
  EXPECT_EQ(tablesFor(2 * all + 2), 0u) << "nothing past what the room needs";
}

}  // namespace
}  // namespace hw::test
