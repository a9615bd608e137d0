// AbilityInstantiator: the one spawning step of every ability use. On each character that uses
// abilities (its brain's instantiator). InstantiateAbil instantiates the entry's template at the
// pivot, fills the new instance's data (owner, brain, target, aimed spot, spawn time, pivot,
// delay, interrupt penalty), runs Subscribe_AnimCallback_ifNeeded and OnAbility_Ready, and returns
// the instance: by then it has read its parameters, glued its targets and set its lifetime rule.
//
// Ahead of play (a scene's load, a crowd's registration), prepareInstances builds the instances
// that many uses of an ability would have alive at once into a world the caller ends, so that
// their objects' component indexes and list storage go to the spawns of play: a fight whose
// crowd reaches more live instances than ever before then takes no storage of its own.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class AbilityBrain;
class CharacterAbility;

class AbilityInstantiator : public engine::Component {
 public:
  /// How many instances of each catalogue entry to make ready (an entry once).
  using InstanceCounts = std::vector<std::pair<const AbilityInfo*, size_t>>;
  /// Adds `users` instances of every ability the brain carries (abilitiesCarried) to `counts`.
  static void addCarried(AbilityBrain& brain, size_t users, InstanceCounts& counts);
  /// Builds the counted instances of each entry's template into `scratch`, held inactive, all
  /// alive until `scratch` ends (see BuildPlan::prepareBuilds). An entry whose template has no
  /// build plan is skipped; nothing is kept where spare storage is not (sanitizer builds).
  static void prepareInstances(engine::World& scratch, const InstanceCounts& counts);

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
