// e_coeffs: one enhancement coefficient record: the factors by which changes of one stat are
// scaled (one factor for changes above 0, one for changes of 0 or below), an expiry and an optional
// callback told whenever the record takes part in a change.
#pragma once

#include <memory>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "game/combat/StatName.h"
#include "game/combat/stats.h"

namespace hw {

class I_CombatCharacter;
class e_coeffs;

/// Told when a record took part in a change: (the inflicting character or null once it is gone,
/// the target, a fresh copy of the record).
using eCoeffWorked_functionPointer = engine::Multicast<void(
    I_CombatCharacter* inflicting_char, I_CombatCharacter* targetCharacter, const e_coeffs& eCoeff)>;

class e_coeffs {
 public:
  /// Coefficients below 0 are stored as 0. `lastsUntil`: a game time, or -1 (kLastsUntilRemoved).
  e_coeffs(StatName affectedStat, float coeff_forPositiveChanges, float coeff_forNegativeChanges,
           float lastsUntil_orMinusOneToManuallyRemove, engine::ObjectId useThisAbilGist_insteadOfIncomingGist = {},
           eCoeffWorked_functionPointer ownerAbilityCallback = {});

  /// Both coefficients exactly 1.
  bool isUseless() const { return coeff_forPositiveChanges == 1.0f && coeff_forNegativeChanges == 1.0f; }
  /// A shallow copy (callback and ability reference shared).
  e_coeffs Clone() const { return *this; }
  /// Calls the callback (when set) with the two characters and a fresh copy of this record.
  void TellOwner_eCoeff_Worked(I_CombatCharacter* inflictingChar, I_CombatCharacter* targetCharacter) const;
  /// The factor that applies to a change: positive changes use the positive coefficient, 0 and
  /// below the negative one.
  float coeffFor(float change) const { return change > 0 ? coeff_forPositiveChanges : coeff_forNegativeChanges; }

  StatName affectedStat;
  float coeff_forPositiveChanges;
  float coeff_forNegativeChanges;
  /// Kept and copied with the record; the lookup always uses the kind of the causing ability.
  engine::ObjectId useThisAbil_Gist;
  eCoeffWorked_functionPointer ownerAbilityCallback;
  float lastsUntil;
};

}  // namespace hw
