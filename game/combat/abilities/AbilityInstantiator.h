// AbilityInstantiator: the one spawning step of every ability use. On each character that uses
// abilities (its brain's instantiator). InstantiateAbil instantiates the entry's template at the
// pivot, fills the new instance's data (owner, brain, target, aimed spot, spawn time, pivot,
// delay, interrupt penalty), runs Subscribe_AnimCallback_ifNeeded and OnAbility_Ready, and returns
// the instance: by then it has read its parameters, glued its targets and set its lifetime rule.
#pragma once

#include "engine/core/component.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class CharacterAbility;

class AbilityInstantiator : public engine::Component {
 public:
  /// The new instance; null (logged) when the entry has no template, the template cannot be
  /// built or its root carries no CharacterAbility.
  CharacterAbility* InstantiateAbil(const Abil_std_InstantiationArgs& stdArgs);

  static void fillIn_OWNER_vars_forAbil_instance(CharacterAbility& ability, Character* ownerChar);
  static void fillIn_target_vars_forAbil_instance(CharacterAbility& ability, const Abil_std_InstantiationArgs& stdArgs);
  static void fillIn_info_vars_forAbil_instance(CharacterAbility& ability, const Abil_std_InstantiationArgs& stdArgs);

 private:
  CharacterAbility* Init_AbilUsing_and_InstantiateAbil(const Abil_std_InstantiationArgs& stdArgs);
};

/// The base of most of the knight's abilities; adds nothing.
class PlayerCharacterAbility : public CharacterAbility {};

}  // namespace hw
