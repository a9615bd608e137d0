// A combat world with a knight, the scene's monster registry and kill-reward table, a nameplate
// keeper double on the UI access point, the local player's inventory, and makers for test monsters
// (a charge-slot monster with a brain and a locomotion on children, both set before their created
// step).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/nav_mover.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterAbilityBrain.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/register_monsters.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootSpawn_Manager.h"
#include "tests/game/combat/CombatWorld.h"

namespace hw::test {

class TestMonsterLoco : public Locomotion_NavChar {
 public:
  int willDieTold = 0;
  bool finishAtOnce = false;

 protected:
  void On_will_die_soon() override {
    ++willDieTold;
    if (finishAtOnce) ready_for_finishDeath = true;
  }
};

class TestMonsterBrain : public MonsterAbilityBrain {
 public:
  void setOwner(Character* owner) {
    _OWNER = owner;
    _monsterChar = dynamic_cast<MonsterCharacter*>(owner);
  }
  std::vector<const AbilityInfo*> tell_which_abilities_i_can_use() override { return {}; }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
};

class TestMonster : public MonsterChar_with_ui_ChargeSlot {
 public:
  TestMonster() {
    set_statCurves(identityCurves(100));
    set_Level_1based(1);
    _inGameName = "Test Monster";
  }
  void setName(std::string n) { _inGameName = std::move(n); }
  void setLoco(Locomotion_NavChar* l) {
    _locomotion_navChar = l;
    _monsterLocomotion = l;
  }
  void setBrain(engine::Component* b) { _abilityBrain = b; }
  void setSelectionMarker(engine::Component* m) { _selectionMarker = m; }
  int deployFinals = 0;

 protected:
  void OnDeployFinal(bool) override { ++deployFinals; }
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

class TestKnightForMonsters : public PlayerCharacter {
 public:
  TestKnightForMonsters() { set_statCurves(identityCurves(100)); }
  void setMover(engine::navigation::NavMover* m) { _navAgentComponent = m; }
};

/// Counts what the registry asks of the nameplate keeper; hands out real nameplates.
class NameplatesDouble : public engine::Component, public I_FloatingNameplates {
 public:
  int created = 0, removed = 0;
  CharacterNameplate* CreateNameplate_forChar(Character&) override {
    ++created;
    return world().createObject("plate")->addComponent<CharacterNameplate>();
  }
  void Remove_Char_and_Nameplate(Character&) override { ++removed; }
};

inline void registerMonsterTestTypes() {
  registerMonstersTypes();
  auto& r = engine::TypeRegistry::instance();
  if (!r.find<TestMonsterLoco>()) r.add<TestMonsterLoco, Locomotion_NavChar>("TestMonsterLoco");
  if (!r.find<TestMonsterBrain>()) r.add<TestMonsterBrain, MonsterAbilityBrain>("TestMonsterBrain");
  if (!r.find<TestMonster>()) r.add<TestMonster, MonsterChar_with_ui_ChargeSlot>("TestMonster");
  if (!r.find<TestKnightForMonsters>()) r.add<TestKnightForMonsters, PlayerCharacter>("TestKnightForMonsters");
  if (!r.find<NameplatesDouble>()) r.add<NameplatesDouble, engine::Component>("NameplatesDouble");
}

struct MonsterWorld : CombatWorld {
  Inventory inventory;
  FightZone* zone = nullptr;
  LootSpawn_Manager* loot = nullptr;
  NameplatesDouble* plates = nullptr;
  TestKnightForMonsters* knight = nullptr;

  MonsterWorld() {
    PlayerCharacter::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    CoreUI::ResetInstance_forTests();
    registerMonsterTestTypes();
    Inventory::useInventory(&inventory);
    engine::GameObject* scene = world.createObject("fight zone");
    zone = scene->addComponent<FightZone>();
    loot = scene->addComponent<LootSpawn_Manager>();
    lvl_to_slainReward r(2);
    r._charLvl_toCrowdness[0]._crowdSize_toGold = {1, 4, 10};
    r._charLvl_toCrowdness[1]._crowdSize_toGold = {2, 5, 11};
    loot->setRewards("Test Monster", r);
    CoreUI* ui = world.createObject("CoreUI")->addComponent<CoreUI>();
    plates = world.createObject("plates")->addComponent<NameplatesDouble>();
    ui->_floatingNameplates = engine::InterfaceHandle<I_FloatingNameplates>(plates);
    engine::GameObject* k = world.createObject("knight");
    k->transform().setPosition({0, 0, -100});
    knight = k->addComponent<TestKnightForMonsters>();
  }
  ~MonsterWorld() {
    Inventory::useInventory(nullptr);
    PlayerCharacter::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    CoreUI::ResetInstance_forTests();
  }

  struct Made {
    TestMonster* monster;
    TestMonsterBrain* brain;
    TestMonsterLoco* loco;
  };
  /// A monster (inactive until deployed) with its brain and locomotion.
  Made monster(glm::vec3 pos = {0, 0, 0}, float health = 100) {
    engine::GameObject* go = world.createObject("monster", nullptr, false);
    go->transform().setPosition(pos);
    auto* m = go->addComponent<TestMonster>();
    m->set_statCurves(identityCurves(health));
    auto* loco = go->addComponent<TestMonsterLoco>();
    loco->_OWNER = m;
    loco->finishAtOnce = true;
    m->setLoco(loco);
    engine::GameObject* bgo = world.createObject("brain", go, true);
    auto* b = bgo->addComponent<TestMonsterBrain>();
    b->setOwner(m);
    m->setBrain(b);
    return {m, b, loco};
  }
  /// Deployed and then placed at `pos` (deploy parks it far away).
  Made deployed(glm::vec3 pos, bool engaged, float health = 100) {
    Made made = monster(pos, health);
    made.monster->Deploy(engaged, nullptr, nullptr, true);
    made.monster->transform().setPosition(pos);
    return made;
  }
  int32_t sceneGold() { return inventory._playerGameplay_info()._sceneGold(); }
  /// One tick of a test ability on the character in its next frame step.
  void changeHealth(Character* c, float change) {
    if (!striker) striker = character("striker");
    c->GlueAbility(*ability(striker, change), 0, 1);
  }
  void kill(Character* c) { changeHealth(c, -1000000.0f); }
  TestCharacter* striker = nullptr;
};

}  // namespace hw::test
