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
#include "game/combat/Character.h"  // the matrix brain header reads handles of characters
#include "game/monsters/AbilBrain_MatrixBased.h"

namespace hw {

enum class MonsterKind : int32_t { Skeleton, SpearOrc, Archer, Enchanter, Stump, Beetle, Toad };
inline constexpr int kMonsterKindCount = 7;

/// One rule of a kind: the ability class and how the matrix brain uses it (fields the kind does not
/// set keep the rule's defaults).
struct KindRule {
  std::string_view abilityClass;
  AbilChooseRules rules;
};

/// The rules of a kind for a monster of that 1-based level, in the order they are added.
/// `isForBasicTutorial` matters to the spear orc only (its rules stop after LuckyJab).
std::vector<KindRule> kindRules(MonsterKind kind, int32_t level_1based, bool isForBasicTutorial);
/// The same rules from tables made once when the program starts (what a monster's brain reads when
/// it spawns in play, without making a list of its own).
const std::vector<KindRule>& kindRuleTable(MonsterKind kind, int32_t level_1based, bool isForBasicTutorial);

/// Adds the kind's level bonuses for one ability class to the table (adding to existing entries).
void addKindLevelBonuses(MonsterKind kind, std::string_view abilityClass, int32_t level_1based,
                         AbilityParamTable& paramToValue);

/// The use-animation id of an ability class for the kind; 0 for a class the kind does not know.
int32_t kindAnimId(MonsterKind kind, std::string_view abilityClass);

/// The kind's display name ("Skeleton", ...).
std::string_view kindName(MonsterKind kind);

}  // namespace hw
