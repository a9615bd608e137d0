#include "game/combat/Abil_StatChangeEnhancements.h"

#include <algorithm>

#include "engine/core/log.h"

namespace hw {

// e_coeffs ---------------------------------------------------------------------------------------

e_coeffs::e_coeffs(StatName affectedStat, float coeff_forPositiveChanges, float coeff_forNegativeChanges,
                   float lastsUntil_orMinusOneToManuallyRemove, engine::ObjectId useThisAbilGist_insteadOfIncomingGist,
                   eCoeffWorked_functionPointer ownerAbilityCallback)
    : affectedStat(affectedStat),
      coeff_forPositiveChanges(std::max(0.0f, coeff_forPositiveChanges)),
      coeff_forNegativeChanges(std::max(0.0f, coeff_forNegativeChanges)),
      useThisAbil_Gist(useThisAbilGist_insteadOfIncomingGist),
      ownerAbilityCallback(std::move(ownerAbilityCallback)),
      lastsUntil(lastsUntil_orMinusOneToManuallyRemove) {}

void e_coeffs::TellOwner_eCoeff_Worked(I_CombatCharacter* inflictingChar, I_CombatCharacter* targetCharacter) const {
  if (ownerAbilityCallback.empty()) return;
  const e_coeffs copy = Clone();
  ownerAbilityCallback(inflictingChar, targetCharacter, copy);
}

// StatNames_toEnhancementCoeffs --------------------------------------------------------------------

using Coeffs = Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs;

void Coeffs::setStatEnahncement_andLastsUntil(eCoeffRef enhancementCoeffs) {
  const StatName stat = enhancementCoeffs->affectedStat;
  for (auto& [s, r] : _stats_andCoeffs)
    if (s == stat) {
      r = std::move(enhancementCoeffs);
      return;
    }
  _stats_andCoeffs.emplace_back(stat, std::move(enhancementCoeffs));
}

void Coeffs::rmvStatCoeff(StatName statName) {
  std::erase_if(_stats_andCoeffs, [&](const auto& e) { return e.first == statName; });
}

void Coeffs::removeOldEntries_nonMinusOne(float now) {
  std::erase_if(_stats_andCoeffs, [&](const auto& e) { return isExpired(e.second->lastsUntil, now); });
}

void Coeffs::removeEmptyEnhancements() {
  std::erase_if(_stats_andCoeffs, [](const auto& e) { return e.second->isUseless(); });
}

// Abil_StatChangeEnhancements ----------------------------------------------------------------------

Abil_StatChangeEnhancements::Abil_StatChangeEnhancements(const CombatClock& clock) : _clock(&clock) {
  for (InitiatorMap& m : _maps) m.reserve(8);
}

void Abil_StatChangeEnhancements::add_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator,
                                                            const eCoeffRef& coeffs) {
  for (auto& [key, entry] : map)
    if (key == initiator) {
      entry.setStatEnahncement_andLastsUntil(coeffs);
      return;
    }
  map.emplace_back(initiator, StatNames_toEnhancementCoeffs{});
  map.back().second.setStatEnahncement_andLastsUntil(coeffs);
}

void Abil_StatChangeEnhancements::InsertAbilEnhancement(AbilityGist mask, const StatRequestor& initiator,
                                                        const e_coeffs& record) {
  if (statIndex(record.affectedStat) < 0) {
    engine::log::warning("Abil_StatChangeEnhancements: a coefficient record without a stat was not filed");
    return;
  }
  const eCoeffRef coeffs = std::make_shared<const e_coeffs>(record);
  if (record.lastsUntil != kLastsUntilRemoved) _earliestTimedExpiry = std::min(_earliestTimedExpiry, record.lastsUntil);
  if (record.isUseless()) _mayHoldUseless = true;
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) add_enhancements_internal(_maps[k], initiator, coeffs);
  noteContents();
}

void Abil_StatChangeEnhancements::rmv_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator,
                                                            StatName statName, bool sameTypeInitiators) {
  for (auto& [key, entry] : map) {
    const bool hit = sameTypeInitiators ? (key.type == initiator.type && key.isTypeObject == initiator.isTypeObject)
                                        : key == initiator;
    if (hit) entry.rmvStatCoeff(statName);
  }
  std::erase_if(map, [](const auto& e) { return e.second.Count() == 0; });
}

void Abil_StatChangeEnhancements::Remove_AbilCoefficient(const StatRequestor& initiator, AbilityGist mask,
                                                         StatName statName, bool sameType) {
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) rmv_enhancements_internal(_maps[k], initiator, statName, sameType);
  noteContents();
}

void Abil_StatChangeEnhancements::rmv_all_CoefficientsViaAbility_internal(InitiatorMap& map,
                                                                          const StatRequestor& initiator) {
  std::erase_if(map, [&](const auto& e) { return e.first == initiator; });
}

void Abil_StatChangeEnhancements::Remove_AllCoefficientsViaAbility(const StatRequestor& initiator, AbilityGist mask) {
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) rmv_all_CoefficientsViaAbility_internal(_maps[k], initiator);
  noteContents();
}

std::vector<eCoeffRef> Abil_StatChangeEnhancements::getRelevant_eCoeffs_REFERENCES(AbilityGist mask,
                                                                                   StatName stat) const {
  std::vector<eCoeffRef> out;
  collect_eCoeffs_forRequiredStat(mask, stat, out);
  return out;
}

void Abil_StatChangeEnhancements::Search_Keys_toForget(InitiatorMap& map) {
  std::erase_if(map, [](const auto& e) { return e.second.Count() == 0; });
}

void Abil_StatChangeEnhancements::sweep() {
  const float now = _clock->now();
  for (InitiatorMap& map : _maps)
    for (auto& [initiator, coeffs] : map) coeffs.Cleanup(now);
  for (InitiatorMap& map : _maps) Search_Keys_toForget(map);
  noteContents();
  _earliestTimedExpiry = kNoTimedExpiry;
  _mayHoldUseless = false;
  for (const InitiatorMap& map : _maps)
    for (const auto& [initiator, coeffs] : map)
      for (const auto& [stat, r] : coeffs.entries())
        if (r->lastsUntil != kLastsUntilRemoved) _earliestTimedExpiry = std::min(_earliestTimedExpiry, r->lastsUntil);
}

}  // namespace hw
