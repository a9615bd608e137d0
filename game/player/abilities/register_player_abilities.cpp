/*
 * Enters the ability classes and their companion components into the engine's type registry, each
 * under a text name and with its base class given as the second template argument. Two steps go
 * beyond plain entries: one class gets named hooks, and one static handler is subscribed to the
 * scene-begin event. The registry and that event outlive the call, so what is set up here stays in
 * force for later scenes.
 */
#include "game/player/abilities/register_player_abilities.h"

#include "engine/core/type_registry.h"
#include "game/player/abilities/AnnihilateAllEvil.h"
#include "game/player/abilities/Apathy.h"
#include "game/player/abilities/CalmingStar.h"
#include "game/player/abilities/ColdReproach.h"
#include "game/player/abilities/DenialStomp.h"
#include "game/player/abilities/GoodManners.h"
#include "game/player/abilities/GroupStrike.h"
#include "game/player/abilities/PeerPressure.h"
#include "game/player/abilities/RapidPunch.h"
#include "game/player/abilities/RhythmOfFury.h"
#include "game/player/abilities/ShieldBlock.h"
#include "game/scenes/SceneBegin_Manager.h"

namespace hw {

void registerPlayerAbilitiesTypes() {
  auto& r = engine::TypeRegistry::instance();
  r.add<RapidPunch, PlayerCharacterAbility>("RapidPunch");
  r.add<RapidPunch_fistOrientRelCamera, Monobehoover>("RapidPunch_fistOrientRelCamera");
  r.add<DenialStomp, PlayerCharacterAbility>("DenialStomp");
  r.add<PeerPressure, CharacterAbility>("PeerPressure");
  r.add<PeerPressure_PS_Connectors, Monobehoover>("PeerPressure_PS_Connectors");
  r.add<GroupStrike, PlayerCharacterAbility>("GroupStrike");
  r.add<Apathy, CharacterAbility_withLastableVFX>("Apathy");
  r.add<AnnihilateAllEvil, CharacterAbility>("AnnihilateAllEvil");
  r.add<PowerLeap, PlayerCharacterAbility>("PowerLeap");
  r.add<RhythmOfFury, PlayerCharacterAbility>("RhythmOfFury");
  r.add<RhythmOfFury_spinTrailVfx, Monobehoover>("RhythmOfFury_spinTrailVfx");
  r.add<ColdReproach, CharacterAbility_withLastableVFX>("ColdReproach");
  r.add<CalmingStar, PlayerCharacterAbility>("CalmingStar");
  r.add<FutureHopes, PlayerCharacterAbility>("FutureHopes");
  // The entry returned by the registry is kept because the hooks are attached to it. Both member
  // functions must fit the CharacterAbility::ClassHook signature, and the text is the key they are
  // stored under, so renaming a method leaves the key as it is.
  auto& manners = r.add<GoodManners, CharacterAbility_withLastableVFX>("GoodManners");
  manners.addHook<CharacterAbility::ClassHook>("OnEquipped_byPlayer", &GoodManners::OnEquipped_byPlayer);
  manners.addHook<CharacterAbility::ClassHook>("OnUnequipped_byPlayer", &GoodManners::OnUnequipped_byPlayer);
  r.add<ShieldBlock, PlayerCharacterAbility>("ShieldBlock");
  r.add<ShieldBlock_VFX, Monobehoover>("ShieldBlock_VFX");

  // Rhythm of Fury's class-wide map is replaced at every scene begin; subscribed once, here, so it
  // is in place before the first scene begins.
  const BoolArgFunctionPointer::DelegateType onBegin(&RhythmOfFury::OnSceneWithPlayerStart);
  // Removing the handler before adding it makes a repeated call harmless: an earlier subscription
  // is taken out first, so the map is not replaced twice at one scene begin.
  SceneBegin_Manager::onSceneWithPlayer_Start().remove(onBegin);
  SceneBegin_Manager::onSceneWithPlayer_Start().add(onBegin);
}

}  // namespace hw
