#pragma once

namespace hw {

/// Registers the spawning classes (after the monster types, which it registers first).
void registerSpawningTypes();

}  // namespace hw
