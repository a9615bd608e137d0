#include "game/combat/StatChangeTools.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/log.h"
#include "game/combat/CharacterCombatData.h"

namespace hw {

StatChangeTools::StoringFunction StatChangeTools::s_storeOriginalChanges = nullptr;
StatChangeTools::StoringFunction StatChangeTools::s_storeChangeBoosts = nullptr;
StatChangeTools::StoringFunction StatChangeTools::s_storeChangeDampenings = nullptr;

namespace {

int signOf(float x) { return x < 0 ? -1 : 1; }

/// The records of one lookup. A record with a callback is held alive while the callbacks run (a
/// callback may remove records from the table); without callbacks nothing can change the table
/// during the walk, so plain pointers do. Small counts need no allocation.
class RecordList {
 public:
  void push_back(const eCoeffRef& r) {
    if (!r->ownerAbilityCallback.empty()) {
      if (_keptAlive < _keepAlive.size())
        _keepAlive[_keptAlive++] = r;
      else
        _keepAliveMore.push_back(r);
    }
    if (_n < _inline.size())
      _inline[_n] = r.get();
    else
      _more.push_back(r.get());
    ++_n;
  }
  size_t size() const { return _n; }
  const e_coeffs& operator[](size_t i) const { return i < _inline.size() ? *_inline[i] : *_more[i - _inline.size()]; }

 private:
  std::array<const e_coeffs*, 8> _inline;
  std::vector<const e_coeffs*> _more;
  std::array<eCoeffRef, 4> _keepAlive;
  std::vector<eCoeffRef> _keepAliveMore;
  size_t _n = 0;
  size_t _keptAlive = 0;
};

}  // namespace

void StatChangeTools::StaticInit() {
  if (s_storeOriginalChanges) return;
  s_storeOriginalChanges = &CharacterStats::StoreOriginalChanges_asHistory;
  s_storeChangeBoosts = &CharacterStats::StoreChangeBoosts_asHistory;
  s_storeChangeDampenings = &CharacterStats::StoreChangeDampenings_asHistory;
}

const StatChanges_History::RecordSource& StatChangeTools::source() const {
  // The ability's id and run-time class are fixed once it exists: read them once.
  if (!_sourceKnown) {
    _source = StatChanges_History::RecordSource(_myCharAbility->ability_object());
    _sourceKnown = true;
  }
  return _source;
}

StatChangeTools::ChangeRoad StatChangeTools::makeRoad(I_CombatCharacter& target,
                                                      CharacterCombatData* targetData) const {
  return ChangeRoad{&target,
                    &targetData->_character_stats,
                    targetData,
                    _myCharAbility->owner_combatData().get(),
                    _myCharAbility->getAbilityGist(),
                    source()};
}

void StatChangeTools::health_StatChange_usualAdjust(float& h) {
  I_CombatCharacter* target = _myCharAbility->currTargChar();
  CharacterCombatData* targetData = target ? target->combat_data().get() : nullptr;
  if (!targetData) {
    engine::log::error(
        "StatChangeTools.health_StatChange_usualAdjust: the ability has no current target; "
        "call it only inside a tick (GiveStatChanges)");
    return;
  }
  // Every tick comes this way: the common steps are written out here, and the change's record
  // (ChangeRoad) is made only for a table that holds records.
  CharacterStats& targetStats = targetData->_character_stats;
  CharacterCombatData* const ownerData = _myCharAbility->owner_combatData().get();
  // 1. Armour, damage only, unlimited: armour above 1 turns damage into healing.
  if (h < 0) h = h * (1.0f - targetStats.currStat_toUsableValue(StatName::armor));
  // 2. The target's taken table, then the owner's dealt table (most tables are empty: no call).
  if (h != 0 && (!targetData->_taken_statChange_Enhancements.empty() ||
                 (ownerData && !ownerData->_dealt_statChange_Enhancements.empty())))
    adjust_via_DealtTakenEnhancements(makeRoad(*target, targetData), StatName::health, h);
  // 3. The final change (also 0) in the target's taken and the owner's dealt history.
  constexpr int kHealth = statIndex(StatName::health);
  const StatChanges_History::RecordSource& src = source();
  if (Stat_Archive* a = targetStats.archive(StatRetreivalKind::Taken))
    a->Store_asHistory(Stat_Archive::Part::Changes, kHealth, h, src);
  if (ownerData)
    if (Stat_Archive* a = ownerData->_character_stats.archive(StatRetreivalKind::Dealt))
      a->Store_asHistory(Stat_Archive::Part::Changes, kHealth, h, src);
}

void StatChangeTools::adjust_via_DealtTakenEnhancements(StatName name, float& value, I_CombatCharacter& targetedChar) {
  if (value == 0) return;
  adjust_via_DealtTakenEnhancements(makeRoad(targetedChar), name, value);
}

void StatChangeTools::adjust_via_DealtTakenEnhancements(const ChangeRoad& road, StatName name, float& value) const {
  if (value == 0) return;
  // Most tables are empty: nothing to collect and nobody to tell, so no call either.
  if (const Abil_StatChangeEnhancements& taken = road.targetData->_taken_statChange_Enhancements; !taken.empty())
    getExtraChanges_of_Enhancements(road, name, value, taken);
  if (road.ownerData)
    if (const Abil_StatChangeEnhancements& dealt = road.ownerData->_dealt_statChange_Enhancements; !dealt.empty())
      getExtraChanges_of_Enhancements(road, name, value, dealt);
}

void StatChangeTools::getExtraChanges_of_Enhancements(StatName name, float& v, I_CombatCharacter& targetCharacter,
                                                      const Abil_StatChangeEnhancements& table) {
  getExtraChanges_of_Enhancements(makeRoad(targetCharacter), name, v, table);
}

void StatChangeTools::getExtraChanges_of_Enhancements(const ChangeRoad& road, StatName name, float& v,
                                                      const Abil_StatChangeEnhancements& table) const {
  if (table.empty()) return;  // most tables are: nothing to collect, nobody to tell
  const float v0 = v;
  float extra = 0.0f;
  // Without callbacks nothing can change the table during the walk: sum straight from it.
  struct Summing {
    float v0;
    float* extra;
    bool* anyCallback;
    int count = 0;
    void push_back(const eCoeffRef& r) {
      *extra += v0 * r->coeffFor(v0) - v0;
      if (!r->ownerAbilityCallback.empty()) *anyCallback = true;
      ++count;
    }
  };
  bool anyCallback = false;
  Summing sum{v0, &extra, &anyCallback};
  table.collect_eCoeffs_forRequiredStat(road.gist, name, sum);
  if (sum.count == 0) return;
  if (anyCallback) {
    // Owners are told in list order, each after its record's extra; the list is taken first and
    // holds the records alive, as a callback may change the table.
    RecordList records;
    table.collect_eCoeffs_forRequiredStat(road.gist, name, records);
    extra = 0.0f;
    for (size_t i = 0; i < records.size(); ++i) {
      const e_coeffs& r = records[i];
      extra += v0 * r.coeffFor(v0) - v0;
      if (!r.ownerAbilityCallback.empty()) r.TellOwner_eCoeff_Worked(_myCharAbility->owner_character(), road.target);
    }
  }
  const int ix = statIndex(name);
  if (extra != 0 && ix >= 0) {  // histories keep named stats only
    const Stat_Archive::Part part =
        signOf(extra) == signOf(v0) ? Stat_Archive::Part::Boosts : Stat_Archive::Part::Dampenings;
    if (road.ownerData)
      if (Stat_Archive* a = road.ownerData->_character_stats.archive(StatRetreivalKind::Dealt))
        a->Store_asHistory(part, ix, extra, road.source);
    if (Stat_Archive* a = road.targetStats->archive(StatRetreivalKind::Taken))
      a->Store_asHistory(part, ix, extra, road.source);
  }
  v = v0 + extra;
}

void StatChangeTools::storeStatChange_in_OwnerAndTarg_histories(StatName name, float value,
                                                                I_CombatCharacter& targetedChar) {
  storeStatChange_in_OwnerAndTarg_histories(makeRoad(targetedChar), name, value);
}

void StatChangeTools::storeStatChange_in_OwnerAndTarg_histories(const ChangeRoad& road, StatName name, float value) {
  const int ix = statIndex(name);
  if (ix < 0) return;  // histories keep named stats only
  if (Stat_Archive* a = road.targetStats->archive(StatRetreivalKind::Taken))
    a->Store_asHistory(Stat_Archive::Part::Changes, ix, value, road.source);
  if (road.ownerData)
    if (Stat_Archive* a = road.ownerData->_character_stats.archive(StatRetreivalKind::Dealt))
      a->Store_asHistory(Stat_Archive::Part::Changes, ix, value, road.source);
}

void StatChangeTools::storeChange_AsHistory(CharacterStats& characterWithHistory, StoringFunction fn,
                                            const engine::Object& abil, StatName name, float value,
                                            StatRetreivalKind takenOrDealt) {
  if (!fn) return;
  (characterWithHistory.*fn)(abil, name, value, takenOrDealt);
}

void StatChangeTools::internal_supplyChanges(I_CombatCharacter& target, const HealthChange_AbilOutput& healthChange,
                                             glm::vec3 impactDir_normalized) {
  target.combat_data()->_character_stats.Add_hp_Change_and_absorb_it_ifNeeded(healthChange, impactDir_normalized);
}

void StatChangeTools::internal_supplyChanges(CharacterStats& targetStats, const HealthChange_AbilOutput& healthChange,
                                             glm::vec3 impactDir_normalized) {
  targetStats.Add_hp_Change_and_absorb_it_ifNeeded(healthChange, impactDir_normalized);
}

void StatChangeTools::mitigate_statChange_by_CharStat(float& change, const CharacterStats& character, StatName stat,
                                                      bool keep) {
  change = change * (1.0f - character.currStat_toUsableValue(stat));
  if (keep) change = change < 0 ? std::min(change, -1.0f) : std::max(change, 1.0f);
}

void StatChangeTools::multiply_statChange_by_CharStat(float& change, const CharacterStats& character, StatName stat,
                                                      bool keep) {
  change = change * character.currStat_toUsableValue(stat);
  if (keep) change = change < 0 ? std::min(change, -1.0f) : std::max(change, 1.0f);
}

void StatChangeTools::percent_of_OwnerStat_by_StatChange(float& change, const CharacterStats& character, StatName stat,
                                                         bool keep) {
  change = character.currStat_toUsableValue(stat) * change / 100.0f;
  if (keep) change = change > 0 ? std::max(change, 1.0f) : std::min(change, -1.0f);
}

}  // namespace hw
