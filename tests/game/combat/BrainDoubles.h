// A test brain over AbilityBrain, a charge-slot monster with a recording nameplate slot, and a
// world that puts a brain (and, when asked, a charger) on a test character.
#pragma once

#include <string>
#include <vector>

#include "CombatWorld.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/I_AbilityChargeSlot.h"
#include "game/combat/abilities/StandardProjectile_Abil.h"
#include "game/foundation/Core.h"

namespace hw::test {

class TestAbilityBrain : public AbilityBrain {
 public:
  std::vector<const AbilityInfo*> usable;
  int asked = 0, inits = 0, channelAsks = 0, interruptedTold = 0;
  bool channelAnswer = false;
  std::vector<std::pair<char, int>> animCalls;

  void setOwner(Character* owner, Character_Incapacitations* incap = nullptr) {
    _OWNER = owner;
    _incap = incap;
  }
  void Init() override { ++inits; }
  bool onTryInterrupt_MyChanneling(Character*, float) override {
    ++channelAsks;
    return channelAnswer;
  }
  void onChargedAbil_interruped(Character*, float) override { ++interruptedTold; }
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override {
    ++asked;
    out = usable;
  }
  void OnAbilAnims_Started(int h) override { animCalls.push_back({'+', h}); }
  void OnAbilAnims_Stopped(int h) override { animCalls.push_back({'-', h}); }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
};

/// A brain that decides every frame: when it is not charging and no cooldown blocks, it charges
/// the first usable ability that is ready on its current target; a completed charge is a use
/// (cooldowns, then a spawn through the instantiator when it has one).
class DecidingTestBrain : public TestAbilityBrain {
 public:
  AbilityCharger* charger = nullptr;
  int uses = 0, counters = 0;

  void Init() override {
    ++inits;
    Core::registerForUpdate(Callback0(this, &DecidingTestBrain::decide));
    completed.add(ZeroArgFunctionPointer::DelegateType(this, &DecidingTestBrain::onCharged));
    countered.add(ZeroArgFunctionPointer::DelegateType(this, &DecidingTestBrain::onCountered));
  }
  void decide() {
    Character* owner = OWNER();
    if (!owner || owner->is_will_die() || !charger || charger->isCharging()) return;
    if (abilCooldowns().isGlobalCooldown()) return;
    for (const AbilityInfo* info : usable) {
      if (abilCooldowns().isAbil_onCooldown(*info)) continue;
      charging = info;
      charger->BeginCharging(*info, true, completed, countered, {}, {});
      return;
    }
  }
  void onCharged() {
    if (!charging) return;
    abilCooldowns().Notify_willInvokeAbility(*charging);
    ++uses;
    if (AbilityInstantiator* inst = abilityInstantiator()) {
      Abil_std_InstantiationArgs args(OWNER(), charging, &OWNER()->gameObject(), currentTarget());
      set_recentlyCreated(inst->InstantiateAbil(args), charging);
    }
  }
  void onCountered() { ++counters; }
  void onDestroyed() override {
    Core::unregisterForUpdate(Callback0(this, &DecidingTestBrain::decide));
    TestAbilityBrain::onDestroyed();
  }
  void setInstantiator(AbilityInstantiator* i) { _abilityInstantiator = i; }

 private:
  const AbilityInfo* charging = nullptr;
  ZeroArgFunctionPointer completed, countered;
};

/// A lobbed projectile that counts its landings; with `selfFlying` it flies by itself from its
/// first frame on and ends when it lands.
class TestLob : public StandardProjectile_Abil {
 public:
  int landings = 0;
  bool selfFlying = false;
  void OnSceneRestart() override { KillAbility(0, true); }

 protected:
  void AbilityUpdate() override {
    if (selfFlying) FlyToDestination(static_cast<float>(world().clock().time) - bournTime());
  }
  void OnLanded() override {
    ++landings;
    if (selfFlying) KillAbility();
  }
};

/// What a nameplate's charge slot was told.
struct RecordingChargeSlot : I_AbilityChargeSlot {
  const AbilityInfo* shown = nullptr;
  std::vector<float> progress;
  int emplaced = 0, removed = 0;
  void emplaceAbilityCharge(const AbilityInfo& info, const engine::AssetRef<engine::ui::Sprite>&) override {
    shown = &info;
    ++emplaced;
    progress.clear();
  }
  void setAbilityProgress(float p) override { progress.push_back(p); }
  void removeAbilityCharge(const AbilityInfo& info) override {
    if (shown == &info) shown = nullptr;
    ++removed;
  }
};

/// A monster whose nameplate shows a charge slot.
class SlotMonster : public TestCharacter, public I_ChargeSlotCharacter {
 public:
  RecordingChargeSlot slot;
  bool hasNameplate = true;
  I_AbilityChargeSlot* chargeSlot_ofNameplate() override { return hasNameplate ? &slot : nullptr; }
};

inline void registerBrainTestTypes() {
  auto& r = engine::TypeRegistry::instance();
  if (!r.find<TestAbilityBrain>()) r.add<TestAbilityBrain, AbilityBrain>("TestAbilityBrain");
  if (!r.find<SlotMonster>()) r.add<SlotMonster, TestCharacter>("SlotMonster");
  if (!r.find<DecidingTestBrain>()) r.add<DecidingTestBrain, TestAbilityBrain>("DecidingTestBrain");
}

/// A catalogue whose "Test Strike" has an 8 s cooldown and a 2 s charge, and hits once for 30.
inline std::string brainCatalogueJson() {
  return testCatalogueJson(R"("cooldown": 8, "chargingTime": 2,
      "_keys": ["_dmg", "_interval", "_limit", "_lifetime"],
      "_vals": [{"_defaultVal": -30}, {"_defaultVal": 0}, {"_defaultVal": 1}, {"_defaultVal": 0.5}])");
}

struct BrainWorld : CombatWorld {
  BrainWorld() : CombatWorld(brainCatalogueJson()) { registerBrainTestTypes(); }

  /// A brain on a child of the character, its owner set before its created step.
  template <class B = TestAbilityBrain>
  B* brainFor(Character* owner) {
    engine::GameObject* go = world.createObject("brain", &owner->gameObject(), false);
    auto* b = go->addComponent<B>();
    b->setOwner(owner, owner->incap());
    go->setActive(true);
    return b;
  }
  /// A monster with a charge slot, a charger and a deciding brain that uses `usable`.
  DecidingTestBrain* decidingMonster(const std::string& name, std::vector<const AbilityInfo*> usable,
                                     float health = 100) {
    TestCharacter::startHealth_forNext = health;
    auto* m = world.createObject(name)->addComponent<SlotMonster>();
    auto* charger = m->gameObject().addComponent<AbilityCharger>();
    m->SetAbilityCharger(charger);
    auto* brain = brainFor<DecidingTestBrain>(m);
    m->setBrain(brain);
    brain->charger = charger;
    brain->usable = std::move(usable);
    brain->Init();
    return brain;
  }
  const AbilityInfo& strike() { return strikeInfo(*catalogue); }
  const AbilityInfo& ward() { return *catalogue->getAbilityInfo(engine::TypeRegistry::instance().find<TestWard>()); }
};

}  // namespace hw::test
