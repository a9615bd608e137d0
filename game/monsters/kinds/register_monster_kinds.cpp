#include "game/monsters/kinds/register_monster_kinds.h"

#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/monsters/kinds/MonsterKinds.h"
#include "game/monsters/register_monsters.h"

namespace hw {

void registerMonsterKindTypes() {
  registerMonstersTypes();
  registerMonsterKindCharacters();
  registerMonsterKindBrains();
}

}  // namespace hw
