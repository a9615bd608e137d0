// StatChangeTools: each ability's standard adjustment of a health change for the current target,
// and the hand-over of the result to the target's stat block. The one road of a health change:
//   the target's frame step ticks its glued abilities -> a tick computes a raw change h (negative
//   for damage) -> health_StatChange_usualAdjust(h): armour (damage only), the target's taken
//   table, then the owner's dealt table, then the change is recorded in both histories ->
//   internal_supplyChanges (only when h is not 0): shields, pending vector, commit of that step.
// The owner is reached through its shared combat data, so an ability that outlives its owner still
// uses the owner's dealt table and history. The tools keep no state between changes (beyond the ability's id and class, read once).
#pragma once

#include <glm/vec3.hpp>

#include "game/combat/CombatInterfaces.h"
#include "game/combat/HealthChange_AbilOutput.h"
#include "game/combat/StatChanges_History.h"
#include "game/combat/StatName.h"

namespace hw {

class Abil_StatChangeEnhancements;
class CharacterStats;

class StatChangeTools {
 public:
  /// One of the stat block's history store operations.
  using StoringFunction = void (CharacterStats::*)(const engine::Object&, StatName, float, StatRetreivalKind);

  /// `myCharAbility` owns the tools and outlives them.
  explicit StatChangeTools(I_StatChangeAbility& myCharAbility) : _myCharAbility(&myCharAbility) {}

  /// Binds the stat-block operations once per run (the ability framework's launch hook calls it).
  /// Using the tools before it binds them too, so the order cannot fail.
  static void StaticInit();

  /// The standard adjustment of a health change for the current target (see the block comment).
  /// Without a current target or owner data the change is left as it is and an error is logged.
  void health_StatChange_usualAdjust(float& health_statChange);
  /// When the value is not 0: the target's taken table, then the owner's dealt table.
  void adjust_via_DealtTakenEnhancements(StatName originalStatChange_name, float& originalStatChange_value,
                                         I_CombatCharacter& targetedChar);
  /// Applies one table: every record of the stat filed under this ability's kinds adds
  /// v * c - v (all from the same v) and its owner is told; a non-zero extra is recorded as a
  /// boost (same sign as v) or a dampening, first in the owner's dealt, then in the target's taken
  /// archive.
  void getExtraChanges_of_Enhancements(StatName statChange_name, float& statChange_value,
                                       I_CombatCharacter& targetCharacter, const Abil_StatChangeEnhancements& table);
  /// Records a change in the target's taken archive, then in the owner's dealt archive.
  void storeStatChange_in_OwnerAndTarg_histories(StatName statChange_name, float statChange_value,
                                                 I_CombatCharacter& targetedChar);
  static void storeChange_AsHistory(CharacterStats& characterWithHistory, StoringFunction theStoringFunction,
                                    const engine::Object& abil_causingTheChange, StatName statChangeName,
                                    float statChangeValue, StatRetreivalKind takenOrDealt);
  /// Hands the change to the target's stat block (shields, pending vector).
  void internal_supplyChanges(I_CombatCharacter& ourTargetCharacter, const HealthChange_AbilOutput& healthChange,
                              glm::vec3 impactDir_normalized);
  /// The same, with the target's stat block at hand.
  static void internal_supplyChanges(CharacterStats& targetStats, const HealthChange_AbilOutput& healthChange,
                                     glm::vec3 impactDir_normalized);

  // Helpers on a character's usable stat (with `keepAwayFromFractions`: results kept at least 1
  // away from 0, see each) ------------------------------------------------------------------------
  /// change * (1 - usable); with the flag a negative result is at most -1, any other at least 1.
  static void mitigate_statChange_by_CharStat(float& change, const CharacterStats& character, StatName stat,
                                              bool keepAwayFromFractions);
  /// change * usable; with the flag a negative result is at most -1, any other at least 1.
  static void multiply_statChange_by_CharStat(float& change, const CharacterStats& character, StatName stat,
                                              bool keepAwayFromFractions);
  /// usable * change / 100; with the flag a positive result is at least 1, any other at most -1.
  static void percent_of_OwnerStat_by_StatChange(float& change, const CharacterStats& character, StatName stat,
                                                 bool keepAwayFromFractions);

 private:
  /// What one change reads of its ability, target and owner, fetched once at its start and handed
  /// down the road (the public steps above each make one and run the same internal step).
  struct ChangeRoad {
    I_CombatCharacter* target;
    CharacterStats* targetStats;
    CharacterCombatData* targetData;
    CharacterCombatData* ownerData;  ///< null when the ability never had an owner
    AbilityGist gist;
    StatChanges_History::RecordSource source;  ///< the ability, as its history records name it
  };
  ChangeRoad makeRoad(I_CombatCharacter& target) const { return makeRoad(target, target.combat_data().get()); }
  /// With the target's combat data already read (not null).
  ChangeRoad makeRoad(I_CombatCharacter& target, CharacterCombatData* targetData) const;
  void adjust_via_DealtTakenEnhancements(const ChangeRoad& road, StatName name, float& value) const;
  void getExtraChanges_of_Enhancements(const ChangeRoad& road, StatName name, float& value,
                                       const Abil_StatChangeEnhancements& table) const;
  static void storeStatChange_in_OwnerAndTarg_histories(const ChangeRoad& road, StatName name, float value);

  static StoringFunction s_storeOriginalChanges;
  static StoringFunction s_storeChangeBoosts;
  static StoringFunction s_storeChangeDampenings;

  const StatChanges_History::RecordSource& source() const;

  I_StatChangeAbility* _myCharAbility;
  mutable StatChanges_History::RecordSource _source;
  mutable bool _sourceKnown = false;
};

}  // namespace hw
