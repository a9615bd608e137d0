/*
 * Fills the engine's type registry with the enums and classes of combat, so that content can refer
 * to them by string. The foundation types go in first, then four enums as pairs of name and
 * number, then the classes, nearly all with a base as second template argument. CharacterAbility
 * is added ahead of the three classes that give it as their base; a new subclass belongs after its
 * own base in the same way.
 */
#include "game/combat/register_combat.h"

#include "engine/core/type_registry.h"
#include "game/combat/Character.h"
#include "game/combat/CharacterReactions_Anim.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/Loco_spread_fromChars.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"
#include "game/combat/abilities/StandardProjectile_Abil.h"
#include "game/foundation/register_foundation.h"

namespace hw {

void registerCombatTypes() {
  registerFoundationTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  // The values are single bits, so they can be combined: All is 1 + 2 + 4 = 7. A further kind
  // would take 8 and raise All to 15.
  r.addEnum(typeid(AbilityGist), "AbilityGist", {{"Physical", 1}, {"Magical", 2}, {"Grim", 4}, {"All", 7}});
  r.addEnum(typeid(AbilityIntent), "AbilityIntent", {{"Offensive", 1}, {"Supportive", 2}});
  r.addEnum(typeid(CharMovement_whileDelayForAnim), "CharMovement_whileDelayForAnim",
            {{"noMove", 0}, {"noMove_noRotate", 1}, {"charCanMove", 2}});
  // The numbers run from 0 to 12 without gaps. The strings are the registered names exactly as
  // spelled, "Bootom" included, so correcting one here changes the name content has to use.
  r.addEnum(typeid(CharacterBodypart), "CharacterBodypart",
            {{"helm_Transf", 0},
             {"chestBone_Transf", 1},
             {"cloak_Transf", 2},
             {"leftShoulderpad_Transf", 3},
             {"rightShoulderpad_Transf", 4},
             {"tailEnd_Transf", 5},
             {"leftFootBootom_Transf", 6},
             {"rightFootBootom_Transf", 7},
             {"feet_Transf", 8},
             {"leftPalmShield_Transf", 9},
             {"rightPalmShield_Transf", 10},
             {"leftPalmGrip_Transf", 11},
             {"rightPalmGrip_Transf", 12}});
  r.add<Character_Incapacitations, engine::Component>("Character_Incapacitations");
  r.add<Character, Monobehoover>("Character");
  r.add<CharacterReactions_Anim, Monobehoover>("CharacterReactions_Anim");
  r.add<Locomotion_NavChar, Monobehoover>("Locomotion_NavChar");
  r.add<Loco_spread_fromChars, engine::Component>("Loco_spread_fromChars");
  r.add<CharacterAbility, Monobehoover>("CharacterAbility");
  r.add<PlayerCharacterAbility, CharacterAbility>("PlayerCharacterAbility");
  r.add<AbilityInstantiator, engine::Component>("AbilityInstantiator");
  r.add<AbilityRuntime, engine::Component>("AbilityRuntime");
  r.add<AbilityBrain, engine::Component>("AbilityBrain");
  r.add<AbilityCharger, engine::Component>("AbilityCharger");
  r.add<StandardProjectile_Abil, CharacterAbility>("StandardProjectile_Abil");
  r.add<CharacterAbility_withLastableVFX, CharacterAbility>("CharacterAbility_withLastableVFX");
  r.add<Abil_VFX_Swoosher, engine::Component>("Abil_VFX_Swoosher");
  // Added without a base argument, unlike the other classes here, so the registry is told of no
  // parent for it.
  r.add<AbilityManager>("AbilityManager");
}

}  // namespace hw
