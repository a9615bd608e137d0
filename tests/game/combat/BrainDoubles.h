// A test brain over AbilityBrain, a charge-slot monster with a recording nameplate slot, and a
// world that puts a brain (and, when asked, a charger) on a test character.
#pragma once

#include <string>
#include <vector>

#include "CombatWorld.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/I_AbilityChargeSlot.h"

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
  std::vector<const AbilityInfo*> tell_which_abilities_i_can_use() override {
    ++asked;
    return usable;
  }
  void OnAbilAnims_Started(int h) override { animCalls.push_back({'+', h}); }
  void OnAbilAnims_Stopped(int h) override { animCalls.push_back({'-', h}); }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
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
}

/// A catalogue whose "Test Strike" has an 8 s cooldown and a 2 s charge.
inline std::string brainCatalogueJson() {
  return testCatalogueJson(R"("cooldown": 8, "chargingTime": 2,
      "_keys": ["_dmg"], "_vals": [{"_defaultVal": -30}])");
}

struct BrainWorld : CombatWorld {
  BrainWorld() : CombatWorld(brainCatalogueJson()) { registerBrainTestTypes(); }

  /// A brain on a child of the character, its owner set before its created step.
  TestAbilityBrain* brainFor(Character* owner) {
    engine::GameObject* go = world.createObject("brain", &owner->gameObject(), false);
    auto* b = go->addComponent<TestAbilityBrain>();
    b->setOwner(owner, owner->incap());
    go->setActive(true);
    return b;
  }
  const AbilityInfo& strike() { return strikeInfo(*catalogue); }
  const AbilityInfo& ward() { return *catalogue->getAbilityInfo(engine::TypeRegistry::instance().find<TestWard>()); }
};

}  // namespace hw::test
