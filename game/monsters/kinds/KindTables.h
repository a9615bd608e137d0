// The tables of the seven monster kinds: which abilities each kind's brain uses and under which
// rules (by level and, for the spear orc, the tutorial flag), the level bonuses it adds to its
// abilities' named parameters, and the use-animation ids its animator knows.
//
// Level bonuses are added step by step for levels above 1, 2, 3 and 4; level 1 adds nothing and
// levels above 5 add what level 5 adds. Abilities a kind does not name get nothing from it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/combat/abilities/AbilityInfo.h"

namespace hw {

enum class MonsterKind : int32_t { Skeleton, SpearOrc, Archer, Enchanter, Stump, Beetle, Toad };
inline constexpr int kMonsterKindCount = 7;

enum class KindAbilCategory : int32_t { Attacking = 1, Buffing = 2, Healing = 3 };
enum class KindTargWho : int32_t { MostAggroed = 1, Self_orLowestHpPartner = 2, Self_orNearestPartner = 3 };

/// One rule of a kind: the fields of the matrix brain's choose rules that the kinds set.
struct KindRule {
  std::string_view abilityClass;
  KindAbilCategory category = KindAbilCategory::Attacking;
  KindTargWho targWho = KindTargWho::MostAggroed;
  float weight = 1;
  float minDist_START_Charging = 0, maxDist_START_Charging = 999999;
  float minDist_whileCharging = 0, bestDist_whileCharging = 0.5f, maxDist_whileCharging = 999999;
  float do_useAnim_when_ChargedPcnt = 0.85f;
  float abil_visualDuration = 1;
  float angularSpeed_whileCharging = 360;
};

/// The rules of a kind for a monster of that 1-based level, in the order they are added.
/// `isForBasicTutorial` matters to the spear orc only (its rules stop after LuckyJab).
std::vector<KindRule> kindRules(MonsterKind kind, int32_t level_1based, bool isForBasicTutorial);

/// Adds the kind's level bonuses for one ability class to the table (adding to existing entries).
void addKindLevelBonuses(MonsterKind kind, std::string_view abilityClass, int32_t level_1based,
                         AbilityParamTable& paramToValue);

/// The use-animation id of an ability class for the kind; 0 for a class the kind does not know.
int32_t kindAnimId(MonsterKind kind, std::string_view abilityClass);

/// The kind's display name ("Skeleton", ...).
std::string_view kindName(MonsterKind kind);

}  // namespace hw
