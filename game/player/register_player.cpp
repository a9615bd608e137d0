/*
 * Enters the player subsystem's classes and enums into the engine's type registry and gives lower
 * layers a way to reach the knight's camera. The combat types go in first, because classes here
 * derive from them. After that the order follows inheritance, and an enum is entered ahead of the
 * class it is nested in. The camera is handed over as a function and not as a pointer, so it can
 * be set before a knight exists.
 */
#include "game/player/register_player.h"

#include "engine/core/type_registry.h"
#include "game/combat/register_combat.h"
#include "game/foundation/GameInterfaces.h"
#include "game/player/AbilActionButton.h"
#include "game/player/ActionButtonColumn_Offsetter.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/Offset_LeftActionButton_UI.h"
#include "game/player/Offset_RightActionButton_UI.h"
#include "game/player/PhoneInput.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCamera_Follow.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerHUD_Panel.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/PlayerTestAbility.h"
#include "game/player/Player_Ctrl.h"
#include "game/player/VillagerPlayer_MoveUIController.h"

namespace hw {

namespace {
// Looks the knight up on each call, so the answer follows a knight that is replaced or destroyed.
// Null means there is no knight, or that the knight has no camera at present, and callers have to
// handle it.
engine::Camera* localKnightCamera() {
  PlayerCharacter* knight = PlayerCharacter::instance();
  return knight ? knight->playerCamera() : nullptr;
}
}  // namespace

void registerPlayerTypes() {
  LocalPlayer_Access::playerCamera = &localKnightCamera;
  registerCombatTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  // The names and numbers are written out by hand and are not derived from the C++ enum. A changed
  // or added enumerator needs the same change here, or content naming it would get the wrong
  // number.
  r.addEnum(typeid(PlayerCamera_Shaker::Amount), "PlayerCamera_Shaker.Amount",
            {{"none", 0}, {"little", 1}, {"medium", 2}, {"large", 3}});
  r.add<PlayerCamera_Shaker, Monobehoover>("PlayerCamera_Shaker");
  r.add<PlayerCamera_Follow, Monobehoover>("PlayerCamera_Follow");
  r.add<PhoneInput, engine::Component>("PhoneInput");
  r.add<NavDestionation_Marker, Monobehoover>("NavDestionation_Marker");
  r.add<PlayerCharacter, Character>("PlayerCharacter");
  r.add<PlayerKnightLocomotion, Locomotion_NavChar>("PlayerKnightLocomotion");
  r.add<VillagerPlayer_MoveUIController, Monobehoover>("VillagerPlayer_MoveUIController");
  r.add<PlayerAbilBrain, AbilityBrain>("PlayerAbilBrain");
  r.add<PlayerHUD_Panel, engine::Component>("PlayerHUD_Panel");
  r.add<PlayerTestAbility, PlayerCharacterAbility>("PlayerTestAbility");
  r.addEnum(typeid(Player_Ctrl::PlayerState), "Player_Ctrl.PlayerState",
            {{"Idle", 0}, {"Walk", 1}, {"Run", 2}, {"Attack", 3}, {"Dead", 4}});
  r.add<Player_Ctrl, Monobehoover>("Player_Ctrl");
  r.addEnum(typeid(PlayerAbilActionButton::PlayerActionButton_number), "PlayerActionButton_number",
            {{"zero", 0}, {"one", 1}, {"two", 2}, {"three", 3}});
  // AbilActionButton comes before PlayerAbilActionButton because it is that class's base; the
  // column offsetter below precedes its left and right variants for the same reason.
  r.add<AbilActionButton, Monobehoover>("AbilActionButton");
  r.add<PlayerAbilActionButton, AbilActionButton>("PlayerAbilActionButton");
  r.add<PlayerAbilActionButton_Manager, Monobehoover>("PlayerAbilActionButton_Manager");
  r.add<ActionButtonColumn_Offsetter, Monobehoover>("ActionButtonColumn_Offsetter");
  r.add<Offset_LeftActionButton_UI, ActionButtonColumn_Offsetter>("Offset_LeftActionButton_UI");
  r.add<Offset_RightActionButton_UI, ActionButtonColumn_Offsetter>("Offset_RightActionButton_UI");
}

}  // namespace hw
