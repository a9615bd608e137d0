#pragma once

namespace hw {

/// Registers the fight HUD's component types (and, first, the combat types they build on).
void registerCombatHudTypes();

}  // namespace hw
