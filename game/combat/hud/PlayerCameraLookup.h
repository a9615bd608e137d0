// Ours: a project helper, not one of the game's given classes.
// The player camera the HUD pieces project through: the world's main camera (the camera object
// tagged "MainCamera"), which is the knight's camera in play. One place to change when the knight
// hands its camera out itself.
#pragma once

#include "engine/core/world.h"

namespace hw {

inline engine::Camera* playerCamera_of(const engine::World& world) { return world.mainCamera(); }

}  // namespace hw
