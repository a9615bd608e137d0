#pragma once

namespace hw {

/// Registers the progression classes: the loot-item enumeration, the perk classes, the
/// inventory's scene component and the data assets (after the combat and scene classes).
void registerProgressionTypes();

}  // namespace hw
