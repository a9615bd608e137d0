/*
 * Holds the upgrade stages of the player's abilities and adds up the parameter changes of the
 * stages in force. The constructor turns the static table into lists of stages grouped by ability
 * class, and the other methods just read them. For an ability in play, appliedStageIx limits the
 * bought stage by scene difficulty and by the stages that exist, and addAppliedChanges then merges
 * stages 0 up to that one into the caller's map. Abilities and parameters are matched by their
 * text names, so a misspelt ability name finds no stages and raises no error.
 */
#include "game/progression/PlayerAbilUpgrades.h"

#include <algorithm>

#include "game/foundation/Extensions.h"

namespace hw {

namespace {

// One row is one stage of one ability. Its text members point at string literals, and the
// constructor below builds the lasting stage objects from the rows.
struct StageRow {
  // Used as the lookup key, so it has to match exactly the class name that callers pass in.
  const char* abilityClass;
  // Within an ability the rows must stand in index order starting at 0, because addAppliedChanges
  // finds a stage by its position in the list and not by this number.
  int32_t index;
  // Set row by row and not derived from the index: most abilities go 4, 16, 35, 70, 150, but
  // GroupStrike takes 16, 35 and 4 for its first three stages.
  int32_t cards;
  // Each value is a difference to add, not a final value, so a reduction is negative. The scale
  // depends on the parameter: `_xtraDmgTakenPcnt` counts 8% as 8, while `_hasteBonus_Pcnt` counts
  // 25% as 0.25. A new row has to follow the scale its parameter already uses.
  std::initializer_list<std::pair<const char*, float>> deltas;
  // Nothing ties this text to the changes, so whoever edits an amount has to edit the wording as
  // well.
  const char* description;
};

// The stage table: ability class, stage index, tokens needed, parameter changes in the order they
// are added, description text (shown exactly as written; the three texts that once named other amounts than
// their changes now say what the stage does).
const StageRow kStages[] = {
    {"FutureHopes", 0, 4, {{"_ownerHeal_pcnt", 5.0f}}, "Increases the percentage of healing it does to you by 5%"},
    {"FutureHopes",
     1,
     16,
     {{"_healAmount", 5.0f}, {"_xtraDmgTakenPcnt", -8.0f}, {"_dmgTakenTime", -0.25f}},
     "Increases the healing it does to villagers by 5, reduces damage-taken penalty by 8% and penalty's duration by "
     "0.25 seconds"},
    {"FutureHopes",
     2,
     35,
     {{"_healAmount", 5.0f}, {"_healTime", -0.25f}},
     "Increases the healing it does to villagers by 5 and makes it complete faster by 0.25 seconds"},
    {"FutureHopes",
     3,
     70,
     {{"_xtraDmgTakenPcnt", -15.0f}, {"_ownerHeal_pcnt", 15.0f}, {"_healAmount", 15.0f}},
     "Reduces its damage-taken penalty by 15%, increases the healing it does to you by 15% and to villagers by 15"},
    {"FutureHopes",
     4,
     150,
     {{"_xtraDmgTakenPcnt", -10.0f}, {"_ownerHeal_pcnt", 10.0f}, {"_dmgTakenTime", -0.25f}},
     "Reduces its damage-taken penalty by 10%, its duration by 0.25 sec, and increases its  healing done to you by "
     "10%"},
    {"Apathy", 0, 4, {{"_healReduce", 10.0f}}, "Improves its healing-received reduction amount by 10%"},
    {"Apathy",
     1,
     16,
     {{"_healReduceTime", 0.25f}},
     "Extends its duration of healing-received reduction by 0.25 seconds"},
    {"Apathy",
     2,
     35,
     {{"_healReduceTime", 0.25f}, {"_maxRange", 0.25f}},
     "Extends its duration of healing-received reduction by 0.25 seconds and the range by 0.25 meters"},
    {"Apathy",
     3,
     70,
     {{"_healReduce", 12.0f}, {"_healReduceTime", 0.25f}},
     "Improves its healing-received reduction amount by 12% and extends the duration of that reduction by 0.25 "
     "seconds"},
    {"Apathy", 4, 150, {{"_numAffectedTargets", 1.0f}}, "Increases manimum number of its affected targets by 1"},
    {"CalmingStar", 0, 4, {{"_speedSlow", -5.0f}}, "Reduces its speed-penalty by 5%"},
    {"CalmingStar", 1, 16, {{"_healAmount", 8.0f}}, "Improves its healing dealt to villagers by 8"},
    {"CalmingStar", 2, 35, {{"_ownerHeal_pcnt", 8.0f}}, "Improves its healing done to you by 8%"},
    {"CalmingStar",
     3,
     70,
     {{"_speedSlowSec", -0.25f}, {"_healAmount", 8.0f}},
     "Reduces its duration of the speed-penalty by 0.25 seconds, and healing dealt to villagers by 8"},
    {"CalmingStar",
     4,
     150,
     {{"_speedSlowSec", -0.25f}, {"_ownerHeal_pcnt", 12.0f}},
     "Reduces its duration of the speed-penalty by 0.25 seconds and increases its healing done to you by 12%"},
    {"ColdReproach", 0, 4, {{"_castTimeDur", 0.25f}}, "Improves the duration of the haste penalty by 0.25 seconds"},
    {"ColdReproach", 1, 16, {{"_castTimeReduce", 8.0f}}, "Strengthens the haste penalty by 8%"},
    {"ColdReproach", 2, 35, {{"_castTimeDur", 0.25f}}, "Improves the duration of the haste-penalty by 0.25 seconds"},
    {"ColdReproach",
     3,
     70,
     {{"_dmgDealt", 12.0f}, {"_castTimeReduce", 10.0f}},
     "Increases the damage dealt by 12 and strengthens the haste-penalty by 10%"},
    {"ColdReproach", 4, 150, {{"_numAffectedTargets", 1.0f}}, "Increases the number of affected targets by 1"},
    {"GoodManners", 0, 4, {{"_healthDmgToTarget", 12.0f}}, "Increases damage dealt to the enemies by 12"},
    {"GoodManners", 1, 16, {{"_speedIncrease", 10.0f}}, "Improves the passive speed increase by additional 10%"},
    {"GoodManners", 2, 35, {{"_numAffectedMonsters", 1.0f}}, "Increases the number of affected targets by 1"},
    {"GoodManners",
     3,
     70,
     {{"_secBeforeEffectRestore", -1.0f}, {"_healthDmgToTarget", 12.0f}},
     "Improves its damage by 12. Also, the passive speed-increase effect restores 1 second faster."},
    {"GoodManners",
     4,
     150,
     {{"_numAffectedMonsters", 1.0f}, {"_secBeforeEffectRestore", -1.0f}},
     "Increases the number of affected targets by 1, and the passive speed-increase effect restores an additional 1 "
     "second quicker"},
    {"GroupStrike", 0, 16, {{"_maxRange", 1.0f}}, "Increases the ability range by 1 meter"},
    {"GroupStrike", 1, 35, {{"_numAffectedTargets", 1.0f}}, "Increases the number of affected targets by 1"},
    {"GroupStrike", 2, 4, {{"_damageDealt", 10.0f}}, "Increases the damage dealt by 10"},
    {"GroupStrike",
     3,
     70,
     {{"_numAffectedTargets", 1.0f}, {"_maxRange", 1.0f}},
     "Increases the number of affected targets by 1, and the ability range by 1 meters"},
    {"GroupStrike", 4, 150, {{"_damageDealt", 15.0f}}, "Increases the damage dealt by 15"},
    {"PeerPressure", 0, 4, {{"_baseDmg", 8.0f}}, "Increases the base damage dealt by 8"},
    {"PeerPressure",
     1,
     16,
     {{"_numTargets", 1.0f}, {"_maxRange", 0.25f}},
     "Increases the number of affected targets by 1, and the range by 0.25 meters"},
    {"PeerPressure",
     2,
     35,
     {{"_dmgPcnt_extraTargs", 5.0f}, {"_maxRange", 0.25f}},
     "Increases the bonus-damage for each extra target by 5%, and extends the range by 0.25 meters"},
    {"PeerPressure",
     3,
     70,
     {{"_dmgPcnt_extraTargs", 10.0f}, {"_numTargets", 1.0f}},
     "Increases the number of affected targets by 1, and the multi-target damage bonus 10%"},
    {"PeerPressure", 4, 150, {{"_numTargets", 1.0f}}, "Increases the number of affected targets by 1"},
    {"RapidPunch", 0, 4, {{"_maxRange", 0.5f}}, "increases its range by 0.5 meters"},
    {"RapidPunch",
     1,
     16,
     {{"_cdwn_reduce_sec", 0.8f}},
     "Its cooldown-reduction bonus is improved further, by 0.8 seconds"},
    {"RapidPunch", 2, 35, {{"_sharedDealtDamage", 10.0f}}, "Increases the shared dealt damage by 10%"},
    {"RapidPunch",
     3,
     70,
     {{"_numTargets", 1.0f}, {"_sharedDealtDamage", 15.0f}},
     "Increases the number of affected targets by 1, and  the shared-damage by 15"},
    {"RapidPunch",
     4,
     150,
     {{"_cdwn_reduce_sec", 0.8f}},
     "Cooldown-reduction bonus is improved further, by 0.8 seconds"},
    {"ShieldBlock", 0, 4, {{"_shieldDuration", 0.25f}}, "The ability duration is increased by 0.25 seconds"},
    {"ShieldBlock", 1, 16, {{"_shieldRange", 0.25f}}, "The ability-range is increased by 0.25 meters"},
    {"ShieldBlock",
     2,
     35,
     {{"_shieldRange", 0.25f}, {"_healthAbsorb", 20.0f}, {"_healthAbsorb_Dur", 4.0f}},
     "Increases shield-range by 0.25 meters. Re-applies a damage-absorption buff of 20 for up to 4 seconds, when "
     "exiting its zone"},
    {"ShieldBlock", 3, 70, {{"_shieldDuration", 0.3f}}, "The ability duration is increased by 0.3 seconds"},
    {"RhythmOfFury", 0, 4, {{"_dealtDmg", 10.0f}}, "Increases its usual damage by 10"},
    {"RhythmOfFury",
     1,
     16,
     {{"_numTargets", 1.0f}, {"_extraDmg_toAdd", 5.0f}},
     "Increases the number of affected targets by 1, and  the extra damage by 5"},
    {"RhythmOfFury",
     2,
     35,
     {{"_timePeriod", 0.25f}, {"_hasteBonus_Dur", 3.0f}, {"_hasteBonus_Pcnt", 0.25f}},
     "Increases the time-window of extra damage, by 0.25 seconds. Using it improves haste by 25% for 3 seconds, if not "
     "yet improved."},
    {"RhythmOfFury",
     3,
     70,
     {{"_numTargets", 1.0f}, {"_extraDmg_toAdd", 10.0f}},
     "Increases the number of affected targets by 1, and its extra-damage by 10"},
    {"RhythmOfFury",
     4,
     150,
     {{"_numTargets", 1.0f}, {"_timePeriod", 0.25f}},
     "Increases the number of affected targets by 1, and the extra-damage time window by 0.25 seconds."},
    {"DenialStomp",
     0,
     4,
     {{"_radius", 0.5f}, {"_numTargs", 1.0f}},
     "Range is increased by 0.5 meters, and the number of targets by 1"},
    {"DenialStomp",
     1,
     16,
     {{"_dmg", 8.0f}, {"_radius", 0.5f}, {"_numTargs", 1.0f}},
     "Increases its damage by 8 and range by 0.5 meters, and the number of targets by 1"},
    {"DenialStomp",
     2,
     35,
     {{"_pushAmountPcnt", 0.25f}, {"_dmg", 8.0f}, {"_slowPcnt", 0.35f}, {"_slowDur", 0.75f}},
     "Increases its damage by 8, pushing the enemies a bit further. Slows their movement by 35% for 0.75 seconds."},
    {"DenialStomp",
     3,
     70,
     {{"_radius", 0.5f}, {"_pushAmountPcnt", 0.25f}, {"_numTargs", 1.0f}},
     "Increases its range by 0.5 meters, number of targets by 1, and pushes them even further."},
    {"DenialStomp",
     4,
     150,
     {{"_dmg", 8.0f}, {"_pushAmountPcnt", 0.25f}, {"_slowPcnt", 0.15f}},
     "Increases its damage by 8 and pushes the enemies even further. Slows their movement 15% more."},
};

}  // namespace

// Merges this stage into a map that may already hold values from other stages. The map is not
// cleared first, so merging the same stage twice counts it twice.
void PlayerAbil_UpgradeData::get_ParamCodeNames_toValues(
    std::map<std::string, float, std::less<>>& append_paramsHere) const {
  for (const auto& [name, value] : _deltas) Extensions::InsertNew_or_MathAdd(append_paramsHere, name, value);
}

// Goes through the table once. Rows of the same ability collect in one list in table order, which
// is what makes position and stage index agree.
PlayerAbilUpgrades::PlayerAbilUpgrades() {
  for (const StageRow& row : kStages) {
    // Creates an empty list at the first row of an ability and leaves an existing list untouched
    // at the later ones, so `it` points at the right list either way.
    auto [it, added] = abil_to_Upgrades.try_emplace(row.abilityClass);
    // Records the abilities in the order they first appear in the table, each once. Moving an
    // ability's rows within the table therefore changes this order too.
    if (added) _order.emplace_back(row.abilityClass);
    std::vector<PlayerAbil_UpgradeData::Delta> deltas;
    // Builds the stage's own entries, since a row's initializer list merely refers to its elements
    // and copying it would not copy them.
    for (const auto& [name, value] : row.deltas) deltas.emplace_back(name, value);
    // The stage is const and shared, so lists given out by get_Upgrades_ofAbil can point at the
    // same object without one user changing it for another.
    it->second.push_back(
        std::make_shared<const PlayerAbil_UpgradeData>(row.index, row.description, row.cards, std::move(deltas)));
  }
}

// Returns a separate list, which the caller may reorder or shorten without touching the table. An
// unknown ability gives an empty list, just like one without stages.
std::vector<PlayerAbilUpgrades::Stage> PlayerAbilUpgrades::get_Upgrades_ofAbil(std::string_view abilClassName) const {
  auto it = abil_to_Upgrades.find(abilClassName);
  return it == abil_to_Upgrades.end() ? std::vector<Stage>{} : it->second;
}

// Counts without copying the list. The 0 for an unknown ability matters to appliedStageIx, which
// turns it into a last index of -1.
int32_t PlayerAbilUpgrades::stageCount(std::string_view abilClassName) const {
  auto it = abil_to_Upgrades.find(abilClassName);
  return it == abil_to_Upgrades.end() ? 0 : static_cast<int32_t>(it->second.size());
}

// Gives the highest stage in force, or -1 for none. With five stages, stage 3 bought and
// difficulty 1, the result is min(3, 1, 4) = 1, so an easy scene holds back stages already bought.
// ShieldBlock has just four stages, so stage 4 bought at difficulty 5 gives min(4, 5, 3) = 3.
int32_t PlayerAbilUpgrades::appliedStageIx(std::string_view abilClassName, int32_t maxBoughtIx,
                                           int32_t sceneDifficulty_0based) const {
  const int32_t last = stageCount(abilClassName) - 1;
  // The lower bound folds any negative input into the single value -1, so a bought index of -5
  // reads the same as nothing bought.
  return std::max(-1, std::min({maxBoughtIx, sceneDifficulty_0based, last}));
}

// Stages are cumulative: the one in force brings all earlier ones with it. For DenialStomp with
// stage 2 bought at difficulty 1, stages 0 and 1 apply and add 0.5 + 0.5 = 1 to `_radius`, 1 + 1 =
// 2 to `_numTargs` and 8 to `_dmg`. Values already in the map are kept and added to, so pass a
// fresh map, or one holding the base values, for each calculation.
void PlayerAbilUpgrades::addAppliedChanges(std::string_view abilClassName, int32_t maxBoughtIx,
                                           int32_t sceneDifficulty_0based,
                                           std::map<std::string, float, std::less<>>& append_paramsHere) const {
  const int32_t upTo = appliedStageIx(abilClassName, maxBoughtIx, sceneDifficulty_0based);
  // This return also covers unknown abilities. Past it, the ability is in the map and has at least
  // upTo + 1 stages, which is why the next lines need no check on the lookup or on the index.
  if (upTo < 0) return;
  // Taken by reference, which avoids the list copy that get_Upgrades_ofAbil would make.
  const auto& stages = abil_to_Upgrades.find(abilClassName)->second;
  // The bound is inclusive, because upTo is the index of a stage and not a count; an upTo of 0
  // still applies the first stage.
  for (int32_t i = 0; i <= upTo; ++i)
    stages[static_cast<std::size_t>(i)]->get_ParamCodeNames_toValues(append_paramsHere);
}

}  // namespace hw
