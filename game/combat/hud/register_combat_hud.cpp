/*
 * Adds seven HUD component types to the engine's type registry, each under a string equal to its
 * class name. The call to registerCombatTypes comes before them and itself begins with the
 * foundation types, so a single call here runs the whole chain from the lowest layer up.
 */
#include "game/combat/hud/register_combat_hud.h"

#include "engine/core/type_registry.h"
#include "game/combat/hud/CharacterComicCloud_inEditor.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "game/combat/hud/CharacterSelectionMarker_spin.h"
#include "game/combat/hud/ExhaustTracker.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/combat/register_combat.h"

namespace hw {

void registerCombatHudTypes() {
  registerCombatTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  r.add<ExhaustTracker, engine::Component>("ExhaustTracker");
  r.add<Healthbar_UI_2D, engine::Component>("Healthbar_UI_2D");
  r.add<CharacterNameplate, engine::Component>("CharacterNameplate");
  r.add<FloatingNameplates_Manager, engine::Component>("FloatingNameplates_Manager");
  r.add<CharacterSelectionMarker, engine::Component>("CharacterSelectionMarker");
  // The registered base is engine::Component, not CharacterSelectionMarker, so the registry
  // records no link between the two markers.
  r.add<CharacterSelectionMarker_spin, engine::Component>("CharacterSelectionMarker_spin");
  r.add<CharacterComicCloud_inEditor, engine::Component>("CharacterComicCloud_inEditor");
}

}  // namespace hw
