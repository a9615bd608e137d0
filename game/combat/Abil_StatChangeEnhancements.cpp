/*
 * Files coefficient records per ability kind and initiator, and drops them when they are removed,
 * expire or become useless. An insert shares one immutable record between the maps its mask
 * selects, and both removals and the sweep end in Search_Keys_toForget, which erases emptied
 * initiators and returns their storage. The public changes finish with noteContents() so that the
 * empty flag matches the maps. The expiry bound and the useless flag are raised by inserts and
 * recomputed only by sweep(), which lets most frames skip the upkeep.
 */
#include "game/combat/Abil_StatChangeEnhancements.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object_memory_allocator.h"
#include "game/combat/CombatSpares.h"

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

// Does nothing without a callback. Otherwise the callback receives a copy made before the call,
// not a reference to this record.
void e_coeffs::TellOwner_eCoeff_Worked(I_CombatCharacter* inflictingChar, I_CombatCharacter* targetCharacter) const {
  if (ownerAbilityCallback.empty()) return;
  const e_coeffs copy = Clone();
  ownerAbilityCallback(inflictingChar, targetCharacter, copy);
}

// StatNames_toEnhancementCoeffs --------------------------------------------------------------------

using Coeffs = Abil_StatChangeEnhancements::StatNames_toEnhancementCoeffs;

void Coeffs::setStatEnahncement_andLastsUntil(eCoeffRef enhancementCoeffs) {
  // The stat is read first because the pointer is null once it has been moved into the list.
  const StatName stat = enhancementCoeffs->affectedStat;
  for (auto& [s, r] : _stats_andCoeffs)
    if (s == stat) {
      // Replacing in place keeps the stat's position and holds the list to one record per stat.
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

// Storage -------------------------------------------------------------------------------------------

namespace {

using CoeffList = Coeffs::List;
using InitiatorMap = Abil_StatChangeEnhancements::InitiatorMap;

/// Gives an initiator's record list to the spares, leaving it without storage (without spares it
/// keeps its storage, which goes with the list).
void releaseList(CoeffList& list, CombatSpares* spares) {
  // A list with no capacity owns no storage, so there is nothing to hand over.
  if (!spares || list.capacity() == 0) return;
  spares->giveCoeffList(std::move(list));
  // Assigning a fresh list leaves the entry empty with zero capacity, whatever the spares did with
  // the moved one.
  list = CoeffList{};
}

}  // namespace

// The record lists are handed over before the map, because the entries that hold them leave with
// it.
void Abil_StatChangeEnhancements::releaseMap(InitiatorMap& map, CombatSpares* spares) {
  if (!spares || map.capacity() == 0) return;
  for (auto& [initiator, coeffs] : map) releaseList(coeffs._stats_andCoeffs, spares);
  spares->giveInitiatorMap(std::move(map));
  map = InitiatorMap{};
}

// Abil_StatChangeEnhancements ----------------------------------------------------------------------

Abil_StatChangeEnhancements::Abil_StatChangeEnhancements(const CombatClock& clock) : _clock(&clock) {}

// Reads the clock for the spares, so the clock must outlive the table.
Abil_StatChangeEnhancements::~Abil_StatChangeEnhancements() {
  CombatSpares* const spares = _clock->spares();
  if (!spares) return;  // the lists free their own storage
  for (InitiatorMap& map : _maps) releaseMap(map, spares);
}

void Abil_StatChangeEnhancements::add_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator,
                                                            const eCoeffRef& coeffs, CombatSpares* spares) {
  for (auto& [key, entry] : map)
    if (key == initiator) {
      entry.setStatEnahncement_andLastsUntil(coeffs);
      return;
    }
  // Zero capacity means the map has never held an initiator or has given its storage back.
  // Otherwise the room it already has is used.
  if (map.capacity() == 0) {
    if (spares)
      map = spares->takeInitiatorMap();
    else
      map.reserve(kFirstInitiatorRoom);
  }
  map.emplace_back(initiator, StatNames_toEnhancementCoeffs{});
  // The entry is added first and its list filled in place. The reference holds because nothing
  // else is added to the map before the function ends.
  CoeffList& list = map.back().second._stats_andCoeffs;
  if (spares)
    list = spares->takeCoeffList();
  else
    list.reserve(StatNames_toEnhancementCoeffs::kFirstRoom);
  map.back().second.setStatEnahncement_andLastsUntil(coeffs);
}

void Abil_StatChangeEnhancements::InsertAbilEnhancement(AbilityGist mask, const StatRequestor& initiator,
                                                        const e_coeffs& record) {
  if (statIndex(record.affectedStat) < 0) {
    engine::log::warning("Abil_StatChangeEnhancements: a coefficient record without a stat was not filed");
    return;
  }
  // Tests for at least one known kind: a mask of 2 gives 2 & 7 = 2 and goes on, a mask of 0 stops
  // here before a record is allocated.
  if (!hasGist(mask, AbilityGist::All)) return;  // no kind to file it under
  // The record and its count in one object-memory block: a record dropped gives it to the next one filed.
  const eCoeffRef coeffs = std::allocate_shared<e_coeffs>(engine::ObjectMemoryAllocator<e_coeffs>{}, record);
  // The bound only moves earlier here. If a record ending at 5 is replaced by one ending at 9, it
  // stays 5; the first upkeep after 5 finds nothing expired and sets it to 9. A bound that is too
  // early costs one sweep, while one that is too late would leave expired records in use.
  if (record.lastsUntil != kLastsUntilRemoved) _earliestTimedExpiry = std::min(_earliestTimedExpiry, record.lastsUntil);
  // The record is still filed and lookups return it until the next sweep drops it.
  if (record.isUseless()) _mayHoldUseless = true;
  CombatSpares* const spares = _clock->spares();
  // A mask of Physical | Grim is 5, so the same shared record goes into _maps[0] and _maps[2], and
  // _maps[1] is left alone.
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) add_enhancements_internal(_maps[k], initiator, coeffs, spares);
  noteContents();
}

void Abil_StatChangeEnhancements::rmv_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator,
                                                            StatName statName, bool sameTypeInitiators,
                                                            CombatSpares* spares) {
  // The loop does not stop at a hit, since with the type flag several initiators can match.
  // Entries are only emptied here; erasing them waits until the iteration is over.
  for (auto& [key, entry] : map) {
    const bool hit = sameTypeInitiators ? (key.type == initiator.type && key.isTypeObject == initiator.isTypeObject)
                                        : key == initiator;
    if (hit) entry.rmvStatCoeff(statName);
  }
  Search_Keys_toForget(map, spares);
}

void Abil_StatChangeEnhancements::Remove_AbilCoefficient(const StatRequestor& initiator, AbilityGist mask,
                                                         StatName statName, bool sameType) {
  CombatSpares* const spares = _clock->spares();
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) rmv_enhancements_internal(_maps[k], initiator, statName, sameType, spares);
  // Removal leaves the expiry bound as it was, which can only make it too early, and the next
  // sweep corrects that.
  noteContents();
}

void Abil_StatChangeEnhancements::rmv_all_CoefficientsViaAbility_internal(InitiatorMap& map,
                                                                          const StatRequestor& initiator,
                                                                          CombatSpares* spares) {
  // clear() keeps the list's capacity, so the cleanup below still has storage to give to the
  // spares.
  for (auto& [key, entry] : map)
    if (key == initiator) entry._stats_andCoeffs.clear();
  Search_Keys_toForget(map, spares);
}

void Abil_StatChangeEnhancements::Remove_AllCoefficientsViaAbility(const StatRequestor& initiator, AbilityGist mask) {
  CombatSpares* const spares = _clock->spares();
  for (int k = 0; k < 3; ++k)
    if (hasGist(mask, kKinds[k])) rmv_all_CoefficientsViaAbility_internal(_maps[k], initiator, spares);
  noteContents();
}

// The returned shared pointers keep their records alive even if the table drops them afterwards.
std::vector<eCoeffRef> Abil_StatChangeEnhancements::getRelevant_eCoeffs_REFERENCES(AbilityGist mask,
                                                                                   StatName stat) const {
  std::vector<eCoeffRef> out;
  collect_eCoeffs_forRequiredStat(mask, stat, out);
  return out;
}

void Abil_StatChangeEnhancements::Search_Keys_toForget(InitiatorMap& map, CombatSpares* spares) {
  // An emptied entry's list goes back before the erase moves entries over it (a move into an entry
  // frees the storage it held).
  bool anyEmpty = false;
  for (auto& [initiator, coeffs] : map)
    if (coeffs.Count() == 0) {
      releaseList(coeffs._stats_andCoeffs, spares);
      anyEmpty = true;
    }
  // Without spares the lists were not released above, and their storage is freed by this erase.
  if (anyEmpty) std::erase_if(map, [](const auto& e) { return e.second.Count() == 0; });
  // This also covers a map that was already empty on entry; releaseMap returns at once when it has
  // no storage.
  if (map.empty()) releaseMap(map, spares);
}

void Abil_StatChangeEnhancements::sweep() {
  const float now = _clock->now();
  // Every map is cleaned of records before initiators are looked at, because an initiator may lose
  // its last record only here.
  for (InitiatorMap& map : _maps)
    for (auto& [initiator, coeffs] : map) coeffs.Cleanup(now);
  CombatSpares* const spares = _clock->spares();
  for (InitiatorMap& map : _maps) Search_Keys_toForget(map, spares);
  noteContents();
  // The bound must start again from the top value, since std::min can lower it but never raise it
  // past a record that has gone.
  _earliestTimedExpiry = kNoTimedExpiry;
  _mayHoldUseless = false;
  // Only surviving records are left to read. One shared between kinds is met once per kind, which
  // does not change the minimum.
  for (const InitiatorMap& map : _maps)
    for (const auto& [initiator, coeffs] : map)
      for (const auto& [stat, r] : coeffs.entries())
        if (r->lastsUntil != kLastsUntilRemoved) _earliestTimedExpiry = std::min(_earliestTimedExpiry, r->lastsUntil);
}

}  // namespace hw
