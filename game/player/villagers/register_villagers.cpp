/*
 * Makes the villager classes known to the type registry and connects the group to code that knows
 * only its interface. Base types are registered first, then the group reader is installed, then
 * the classes are added once.
 */
#include "game/player/villagers/register_villagers.h"

#include "engine/core/type_registry.h"
#include "game/monsters/spawning/register_spawning.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/Villager.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/VillagerSpawner.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"

namespace hw {

namespace {
// A function rather than a stored pointer: the group is looked up at each call, so one created
// later or replaced is still found.
I_VillagerGroup* sceneVillagerGroup() { return DefZone::instance(); }
}  // namespace

void registerVillagerTypes() {
  registerSpawningTypes();  // the bases first
  VillagerGroup_Access::group = &sceneVillagerGroup;
  auto& r = engine::TypeRegistry::instance();
  // DefZone is the first type added below, so finding it means an earlier call did the work.
  // Repeated calls still reinstall the group reader above.
  if (r.find<DefZone>()) return;
  r.add<DefZone, Monobehoover>("DefZone");
  r.add<Villager, Character>("Villager");
  r.add<VillagerLocomotion, Locomotion_NavChar>("VillagerLocomotion");
  auto& receiver = r.add<VillagerAnimEvents_Receiver, AnimatorEvents_Receiver>("VillagerAnimEvents_Receiver");
  AnimatorEvents_Receiver::addReceiverOperation(receiver, "OnAnimUprightMove_animBegan",
                                                &VillagerAnimEvents_Receiver::OnAnimUprightMove_animBegan);
  r.add<VillagerSpawnBehavior, CharacterSpawnBehavior>("VillagerSpawnBehavior");
  r.add<VillagerSpawner, CharacterSpawner>("VillagerSpawner");
  r.add<VillagerHudData, Monobehoover>("VillagerHudData");
  r.add<VillagerHudSlots_Panel, Monobehoover>("VillagerHudSlots_Panel");
  r.add<Villager_UI_ScreenMark, Monobehoover>("Villager_UI_ScreenMark");
}

}  // namespace hw
