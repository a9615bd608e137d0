// I_AbilityChargeSlot, I_ChargeSlotCharacter: how an ability charger reaches the charge slot of
// its owner's floating nameplate without depending on the HUD. A monster whose nameplate shows a
// charge slot implements I_ChargeSlotCharacter on its character component; the nameplate (or its
// slot) implements I_AbilityChargeSlot. Pointers returned are for the running call only.
#pragma once

#include "engine/core/fields.h"
#include "engine/ui/graphic.h"

namespace hw {

class AbilityInfo;

class I_AbilityChargeSlot {
 public:
  virtual ~I_AbilityChargeSlot() = default;
  /// Shows the entry's icon in the slot (progress starts at 0).
  virtual void emplaceAbilityCharge(const AbilityInfo& info, const engine::AssetRef<engine::ui::Sprite>& thumbnail) = 0;
  /// The charge progress, 0..1.
  virtual void setAbilityProgress(float progress01) = 0;
  /// Drops the icon when the slot shows that entry.
  virtual void removeAbilityCharge(const AbilityInfo& info) = 0;
};

class I_ChargeSlotCharacter {
 public:
  virtual ~I_ChargeSlotCharacter() = default;
  /// The character's nameplate slot; null while it has no nameplate.
  virtual I_AbilityChargeSlot* chargeSlot_ofNameplate() = 0;
};

}  // namespace hw
