/*
 * Registers the monster kinds in dependency order: the monster types come first because the kind
 * characters name one of them as their base.
 */
#include "game/monsters/kinds/register_monster_kinds.h"

#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/monsters/kinds/MonsterKinds.h"
#include "game/monsters/register_monsters.h"
#include "game/monsters/spawning/register_spawning.h"

namespace hw {

void registerMonsterKindTypes() {
  registerMonstersTypes();
  registerSpawningTypes();  // the kinds' templates carry spawn behaviours
  registerMonsterKindCharacters();
  registerMonsterKindBrains();
}

}  // namespace hw
