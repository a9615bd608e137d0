/*
 * Binds villagers to a fixed set of health bars. The panel searches its slots, and the chosen slot
 * passes the villager on to its bar, so slot and bar change together. Slots keep handles, so a
 * destroyed villager reads as null and its slot can be taken again.
 */
#include "game/player/villagers/VillagerHudSlots_Panel.h"

#include "engine/core/log.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/Extensions.h"
#include "game/player/villagers/Villager.h"

namespace hw {

void VillagerHudData::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_healthbar_UI_2D", _healthbar_UI_2D);
}

Villager* VillagerHudData::GetVillager() const { return _villager.get(); }
Healthbar_UI_2D* VillagerHudData::healthbar_UI_2D() const { return _healthbar_UI_2D.get(); }

void VillagerHudData::AssociateVillager(Villager* villager) {
  _villager = engine::Handle<Villager>(villager);
  if (Healthbar_UI_2D* bar = _healthbar_UI_2D.get()) bar->Assign_Character(villager);
}

void VillagerHudData::ForgetVillager() {
  if (Healthbar_UI_2D* bar = _healthbar_UI_2D.get()) bar->Forget_Character();
  _villager = {};
}

void VillagerHudSlots_Panel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_villager_hud_data", _villager_hud_data);
}

void VillagerHudSlots_Panel::Awake_callback() { Extensions::TrySet_SingletonInstance(this, _instance); }

// Null comes back both for a panel without slots, which is silent, and for a full one, which is
// logged. Nothing looks for an existing binding, so call this once per villager.
VillagerHudData* VillagerHudSlots_Panel::associate_villager_withHUD(Villager* villager) {
  if (_villager_hud_data.empty()) return nullptr;
  for (const auto& h : _villager_hud_data) {
    VillagerHudData* slot = h.get();
    if (!slot || !slot->isFree()) continue;
    slot->AssociateVillager(villager);
    return slot;
  }
  engine::log::error("couldn't find a HUD for the villager, perhaps you've spanwed too many villagers?");
  return nullptr;
}

// Matches through the live handle, so it must run while the villager still exists; afterwards no
// slot matches and the bar is not told.
void VillagerHudSlots_Panel::rmv_vilager_from_its_HUD(Villager* villager) {
  if (!villager) return;
  for (const auto& h : _villager_hud_data) {
    VillagerHudData* slot = h.get();
    if (slot && slot->GetVillager() == villager) {
      slot->ForgetVillager();
      return;
    }
  }
}

}  // namespace hw
