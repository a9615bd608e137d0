#include "game/monsters/register_monsters.h"

#include "engine/core/type_registry.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterAbilityBrain.h"
#include "game/monsters/MonsterAnimEvents_Receiver.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/register_player.h"
#include "game/presentation/anim/register_presentation_anim.h"

namespace hw {

void registerMonstersTypes() {
  registerPlayerTypes();  // the bases first
  registerPresentationAnimTypes();
  auto& r = engine::TypeRegistry::instance();
  r.add<MonsterCharacter, Character>("MonsterCharacter");
  r.add<MonsterChar_with_ui_ChargeSlot, MonsterCharacter>("MonsterChar_with_ui_ChargeSlot");
  r.add<MonsterAbilityBrain, AbilityBrain>("MonsterAbilityBrain");
  r.add<FightZone, engine::Component>("FightZone");
  auto& receiver = r.add<MonsterAnimEvents_Receiver, AnimatorEvents_Receiver>("MonsterAnimEvents_Receiver");
  AnimatorEvents_Receiver::addReceiverOperation(receiver, "On_Abil_VFX", &MonsterAnimEvents_Receiver::On_Abil_VFX);
}

}  // namespace hw
