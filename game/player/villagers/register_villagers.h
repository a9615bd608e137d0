#pragma once

namespace hw {

/// Registers the villager classes (after the spawning and player types, which it registers first)
/// and installs the villager group's reader for the movement input.
void registerVillagerTypes();

}  // namespace hw
