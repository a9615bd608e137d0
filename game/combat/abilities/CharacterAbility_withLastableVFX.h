// CharacterAbility_withLastableVFX: the ability base whose victims carry a lasting effect on their
// chest that a newer effect of the same family replaces. The map of current effects (victim ->
// effect) is class-wide: one map shared by every ability of the family, outliving the abilities
// that filled it. Entries whose victim or effect is gone are dropped at the next replacement.
#pragma once

#include <unordered_map>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class CharacterAbility_withLastableVFX : public CharacterAbility {
 public:
  using VictimEffects = std::unordered_map<engine::Handle<Character>, engine::Handle<engine::GameObject>>;

  /// The family's class-wide map.
  static VictimEffects& _victim_lastingVFX_instances();

  /// The victim's old effect (if any) stops emitting now and is destroyed 2 s later; a new one is
  /// made from the template on the victim's chest bone at local position 0 and stored. Returns it.
  /// `destroy_afterOldEmitStopped` is not consulted (the old effect always lasts 2 s).
  static engine::GameObject* applyVFX_dislodgingOldOne(VictimEffects& victim_VFX_instances,
                                                       const engine::content::Template* victim_VFX_prefab,
                                                       Character& victim, float destroy_afterOldEmitStopped);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  engine::AssetRef<engine::content::Template> _victim_lastingVFX_prefab;
};

}  // namespace hw
