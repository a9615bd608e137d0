// AbilityRuntime: the run-time registries of the ability framework for one world: the ability
// instances that are active and the chargers that are charging a catalogue entry. A component on a
// kept object, made on first use (`of`) and found as the world's service. Abilities join the
// active registry in their created step and leave it when their destruction begins (and at the
// latest in their destroyed step), so nothing stale survives a scene switch.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/abilities/AbilityInfo.h"

namespace engine {
class World;
}

namespace hw {

class CharacterAbility;

class AbilityRuntime : public engine::Component {
 public:
  /// The world's registries, made on a kept object named "Ability Runtime" when missing.
  static AbilityRuntime& of(engine::World& world);

  // Active abilities ----------------------------------------------------------------------------------
  /// Adds when absent.
  void RegisterActiveAbility(CharacterAbility& ability);
  /// Removes when present.
  void tryUnregisterActiveAbility(CharacterAbility& ability);
  bool IsAbilityActive(const CharacterAbility& ability) const;
  /// The classes of the active instances (each once, in registration order).
  std::vector<AbilityClass> get_currentlyActiveAbilities_copy() const;
  int32_t activeCount() const { return static_cast<int32_t>(_active.size()); }

  // Charging abilities -------------------------------------------------------------------------------
  /// Makes the entry's list when missing, then adds the charger unless listed.
  void RegisterChargingAbility(const AbilityInfo& info, engine::Component& charger);
  /// Removes the charger from the entry's list (the entry keeps its list, possibly empty).
  void UnregisterAbilityCharging(const AbilityInfo& info, engine::Component& charger);
  /// True when the entry's list holds a live charger.
  bool isAbilityCharging(const AbilityInfo& info) const;
  /// The entries that have a list, in order of their first registration.
  std::vector<const AbilityInfo*> get_currentlyChargingAbilities_copy() const;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  CombatSpares::ActiveAbilities _active;
  /// Per catalogue entry its chargers (a few: in place). Both registries take their storage from the
  /// world's combat spares when it has them (made before the scene), and give it back at the end.
  CombatSpares::ChargingAbilities _charging;
};

}  // namespace hw
