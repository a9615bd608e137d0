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

// Locomotion double for the death handshake: it counts the death notices it receives and leaves
// the moment of finishing to the test. Nothing here moves the monster.
class TestMonsterLoco : public Locomotion_NavChar {
 public:
  int willDieTold = 0;
  // Off in the class itself, but MonsterWorld::monster() turns it on; clear it after making the
  // monster to keep a death pending.
  bool finishAtOnce = false;

 protected:
  // With finishAtOnce the ready flag is raised inside the notice itself, so no later step is
  // needed. Without it the flag is left untouched and the test can raise it when it chooses.
  void On_will_die_soon() override {
    ++willDieTold;
    if (finishAtOnce) ready_for_finishDeath = true;
  }
};

class TestMonsterBrain : public MonsterAbilityBrain {
 public:
  // Sets both owner fields from one pointer so they can't disagree. An owner that is not a
  // MonsterCharacter leaves _monsterChar null while _OWNER is still set.
  void setOwner(Character* owner) {
    _OWNER = owner;
    _monsterChar = dynamic_cast<MonsterCharacter*>(owner);
  }
  // Empties the list, dropping whatever the caller had in it, so this brain never offers an
  // ability to choose.
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override { out.clear(); }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
};

/// A test monster on one of the monster bases: full health at level 1, named "Test Monster", with
/// setters for the parts a template's references stand for.
template <class Base>
class TestMonsterOn : public Base {
 public:
  // The name is the same text MonsterWorld passes to setRewards. The members are reached through
  // this-> because Base is a template parameter and its names are not looked up otherwise.
  TestMonsterOn() {
    this->set_statCurves(identityCurves(100));
    this->set_Level_1based(1);
    this->_inGameName = "Test Monster";
  }
  void setName(std::string n) { this->_inGameName = std::move(n); }
  // Both fields must point at the same component; setting only one would leave the other on its
  // earlier value.
  void setLoco(Locomotion_NavChar* l) {
    this->_locomotion_navChar = l;
    this->_monsterLocomotion = l;
  }
  void setBrain(engine::Component* b) { this->_abilityBrain = b; }
  void setSelectionMarker(engine::Component* m) { this->_selectionMarker = m; }

 protected:
  // These three overrides replace the base versions without calling them, so none of the base's
  // work in them runs for a test monster.
  void CharacterUpdate() override {}
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

class TestMonster : public TestMonsterOn<MonsterChar_with_ui_ChargeSlot> {
 public:
  int deployFinals = 0;

 protected:
  // Counts the calls whatever the argument, and does not pass them on to the base.
  void OnDeployFinal(bool) override { ++deployFinals; }
};
using TestMob = TestMonsterOn<MobMonsterCharacter>;
using TestBoss = TestMonsterOn<BossCharacter>;

class TestKnightForMonsters : public PlayerCharacter {
 public:
  TestKnightForMonsters() { set_statCurves(identityCurves(100)); }
  void setMover(engine::navigation::NavMover* m) { _navAgentComponent = m; }
};

/// Counts what the registry asks of the nameplate keeper; hands out real nameplates.
class NameplatesDouble : public engine::Component, public I_FloatingNameplates {
 public:
  // Totals of calls, not of living plates: two requests for the same character count as 2 and make
  // two plates, and a removal destroys nothing.
  int created = 0, removed = 0;
  CharacterNameplate* CreateNameplate_forChar(Character&) override {
    ++created;
    return world().createObject("plate")->addComponent<CharacterNameplate>();
  }
  void Remove_Char_and_Nameplate(Character&) override { ++removed; }
  void nameplates_canRespondToPress(bool) override {}
};

// Runs for each MonsterWorld while the registry is shared, so each add is guarded by a find and
// repeated calls change nothing. The monster types are registered first, before the adds that name
// them as bases.
inline void registerMonsterTestTypes() {
  registerMonstersTypes();
  auto& r = engine::TypeRegistry::instance();
  if (!r.find<TestMonsterLoco>()) r.add<TestMonsterLoco, Locomotion_NavChar>("TestMonsterLoco");
  if (!r.find<TestMonsterBrain>()) r.add<TestMonsterBrain, MonsterAbilityBrain>("TestMonsterBrain");
  if (!r.find<TestMonster>()) r.add<TestMonster, MonsterChar_with_ui_ChargeSlot>("TestMonster");
  if (!r.find<TestMob>()) r.add<TestMob, MobMonsterCharacter>("TestMob");
  if (!r.find<TestBoss>()) r.add<TestBoss, BossCharacter>("TestBoss");
  if (!r.find<TestKnightForMonsters>()) r.add<TestKnightForMonsters, PlayerCharacter>("TestKnightForMonsters");
  if (!r.find<NameplatesDouble>()) r.add<NameplatesDouble, engine::Component>("NameplatesDouble");
}

struct MonsterWorld : CombatWorld {
  Inventory inventory;
  FightZone* zone = nullptr;
  LootSpawn_Manager* loot = nullptr;
  NameplatesDouble* plates = nullptr;
  TestKnightForMonsters* knight = nullptr;

  // The order matters: state left by an earlier test is reset before new components are made, and
  // the types are registered before addComponent needs them.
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
    // Sized 2 for the two rows written below. All six amounts differ, so a payout of 5, for
    // example, can only be the middle entry of row 1.
    lvl_to_slainReward r(2);
    r._charLvl_toCrowdness[0]._crowdSize_toGold = {1, 4, 10};
    r._charLvl_toCrowdness[1]._crowdSize_toGold = {2, 5, 11};
    loot->setRewards("Test Monster", r);
    CoreUI* ui = world.createObject("CoreUI")->addComponent<CoreUI>();
    plates = world.createObject("plates")->addComponent<NameplatesDouble>();
    ui->_floatingNameplates = engine::InterfaceHandle<I_FloatingNameplates>(plates);
    engine::GameObject* k = world.createObject("knight");
    // 100 units from the origin, where monster() places its monsters by default.
    k->transform().setPosition({0, 0, -100});
    knight = k->addComponent<TestKnightForMonsters>();
  }
  // The inventory is a member, destroyed before the world in the base class, so the shared pointer
  // to it is cleared first; otherwise it would dangle while the world is torn down.
  ~MonsterWorld() {
    Inventory::useInventory(nullptr);
    PlayerCharacter::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    CoreUI::ResetInstance_forTests();
  }

  // Plain pointers into objects the world owns. They dangle once the monster is destroyed, so a
  // test that outlives it should hold an engine::Handle instead.
  template <class M>
  struct MadeOf {
    M* monster;
    TestMonsterBrain* brain;
    TestMonsterLoco* loco;
  };
  using Made = MadeOf<TestMonster>;
  /// A monster (inactive until deployed) with its brain and locomotion.
  template <class M = TestMonster>
  MadeOf<M> monster(glm::vec3 pos = {0, 0, 0}, float health = 100) {
    // Created inactive so that owner, locomotion and brain can all be wired before the monster
    // becomes active.
    engine::GameObject* go = world.createObject("monster", nullptr, false);
    go->transform().setPosition(pos);
    auto* m = go->addComponent<M>();
    // Replaces the curves of 100 set by the constructor, so the health argument decides.
    m->set_statCurves(identityCurves(health));
    auto* loco = go->addComponent<TestMonsterLoco>();
    loco->_OWNER = m;
    loco->finishAtOnce = true;
    m->setLoco(loco);
    // The brain sits on a child of the still inactive monster object, unlike the locomotion, which
    // shares the monster's own object.
    engine::GameObject* bgo = world.createObject("brain", go, true);
    auto* b = bgo->addComponent<TestMonsterBrain>();
    b->setOwner(m);
    m->setBrain(b);
    return {m, b, loco};
  }
  /// Deployed and then placed at `pos` (deploy parks it far away).
  template <class M = TestMonster>
  MadeOf<M> deployed(glm::vec3 pos, bool engaged, float health = 100) {
    MadeOf<M> made = monster<M>(pos, health);
    made.monster->Deploy(engaged, nullptr, nullptr, true);
    made.monster->transform().setPosition(pos);
    return made;
  }
  int32_t sceneGold() { return inventory._playerGameplay_info()._sceneGold(); }
  /// One tick of a test ability on the character in its next frame step.
  void changeHealth(Character* c, float change) {
    // The striker is made on first use and then shared by all later changes, so a test that never
    // changes health has no extra character in its world.
    if (!striker) striker = character("striker");
    c->GlueAbility(*ability(striker, change), 0, 1);
  }
  // Negative changes hurt. A million is 10000 times the default health of 100, so one tick is
  // enough.
  void kill(Character* c) { changeHealth(c, -1000000.0f); }
  TestCharacter* striker = nullptr;
};

}  // namespace hw::test
