// The "Test Field" filling itself (--field-spawns, with the knight sample): the scene's inactive
// "Field Spawns" root is switched on (its fight zone, villager group, villager spawner with three
// links, and the monster spawn manager over four spawn areas: the beginner "Camp Meadow", "Wall
// End", "Wild Wood" and "Spawn Hollow Area", chained in that order), and the villagers' HUD (three
// slots and the screen mark) is put on a canvas of its own. The other samples on the field leave
// the root off, so their pictures stay as they were.
//
// With `scriptedVillagerFinger`, a second finger presses the ground beyond the wall, left of the
// knight sample's goal, from kFieldVillagerFingerFrame for kFieldVillagerFingerHold frames while the
// knight's finger is held:
// the villagers follow it in formation.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/world.h"

namespace hw::demo {

inline constexpr const char* kFieldSpawnsRoot = "Field Spawns";
inline constexpr glm::vec3 kFieldVillagerPoint{-4.0f, 0.0f, 13.0f};
inline constexpr int kFieldVillagerFingerFrame = 20, kFieldVillagerFingerHold = 120;

/// Switches the scene's spawns on and adds the villagers' HUD. False (logged) when the active
/// scene has no "Field Spawns" root.
bool enableFieldSpawns(engine::World& world, bool scriptedVillagerFinger);

}  // namespace hw::demo
