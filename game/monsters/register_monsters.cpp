/*
 * Enters the monster characters, brains, locomotion and fight zone in the type registry, each
 * paired with the class it extends. Order matters throughout: a class is added after the monster
 * class it names as its base, so a new entry belongs below its parent.
 */
#include "game/monsters/register_monsters.h"

#include "engine/core/type_registry.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterLocomotion.h"
#include "game/monsters/TestMonster_kind.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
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
  // The monster kinds name this class as their base, so it must be registered before
  // registerMonsterKindCharacters runs.
  r.add<SimpleMonster_for_MatrixAbilBrain, MonsterChar_with_ui_ChargeSlot>("SimpleMonster_for_MatrixAbilBrain");
  r.add<MobMonsterCharacter, MonsterCharacter>("MobMonsterCharacter");
  r.add<BossCharacter, MonsterCharacter>("BossCharacter");
  r.add<MonsterAbilityBrain, AbilityBrain>("MonsterAbilityBrain");
  r.add<AbilBrain_MatrixBased, MonsterAbilityBrain>("AbilBrain_MatrixBased");
  r.add<MonsterLocomotion, Locomotion_NavChar>("MonsterLocomotion");
  r.add<WanderChaseFlee_MonsterLoco, MonsterLocomotion>("WanderChaseFlee_MonsterLoco");
  // The test monster is built like a real kind, with a character on the simple monster and a brain
  // on the matrix brain.
  r.add<TestMonster_Char, SimpleMonster_for_MatrixAbilBrain>("TestMonster_Char");
  r.add<TestMonster_AbilBrain, AbilBrain_MatrixBased>("TestMonster_AbilBrain");
  r.add<MonsterTestStrike, CharacterAbility>("MonsterTestStrike");
  r.add<FightZone, engine::Component>("FightZone");
  // The returned entry is kept because the receiver also needs an operation bound to it by text;
  // changing that text would cut off data that refers to it.
  auto& receiver = r.add<MonsterAnimEvents_Receiver, AnimatorEvents_Receiver>("MonsterAnimEvents_Receiver");
  AnimatorEvents_Receiver::addReceiverOperation(receiver, "On_Abil_VFX", &MonsterAnimEvents_Receiver::On_Abil_VFX);
}

}  // namespace hw
