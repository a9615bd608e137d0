// The two small interfaces through which the combat numbers reach characters and abilities.
// `Character` implements I_CombatCharacter and `CharacterAbility` implements I_StatChangeAbility;
// tests use small doubles of both. Rules:
// - Both are implemented by engine objects; `combatant_object()` / `ability_object()` give that
//   object (its id is the identity, its run-time type is what the type filters compare).
// - A character's combat data (stat block, taken and dealt tables) is held by shared ownership:
//   an ability keeps its owner's data and may read it after the owner is destroyed.
// - Pointers returned here are for the running call only; keep handles or the shared data instead.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "game/combat/AbilityGist.h"

namespace hw {

struct CharacterCombatData;

/// Which floating numbers a character shows: damage on monsters, healing on villagers and the knight.
enum class CombatantKind { Other = 0, Monster = 1, Villager = 2, Player = 3 };

class I_CombatCharacter {
 public:
  virtual ~I_CombatCharacter() = default;
  /// The character's engine object.
  virtual engine::Object& combatant_object() = 0;
  /// The level counted from 1; -1 until it is first set.
  virtual int32_t Level_1based() const = 0;
  virtual CombatantKind combatant_kind() const = 0;
  /// The character's combat data; never null for a constructed character.
  virtual const std::shared_ptr<CharacterCombatData>& combat_data() const = 0;
};

class I_StatChangeAbility {
 public:
  virtual ~I_StatChangeAbility() = default;
  /// The ability's engine object.
  virtual engine::Object& ability_object() = 0;
  /// The ability's kinds (from the catalogue entry).
  virtual AbilityGist getAbilityGist() const = 0;
  /// The target of the tick in progress; null outside a tick.
  virtual I_CombatCharacter* currTargChar() const = 0;
  /// The owning character while it lives; null once it is destroyed.
  virtual I_CombatCharacter* owner_character() const = 0;
  /// The owner's combat data, kept alive by the ability: valid after the owner is destroyed.
  /// Null only when the ability was never given an owner.
  virtual const std::shared_ptr<CharacterCombatData>& owner_combatData() const = 0;
};

}  // namespace hw
