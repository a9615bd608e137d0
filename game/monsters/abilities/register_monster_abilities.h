#pragma once

namespace hw {

/// Registers the monster ability classes (the kinds first).
void registerMonsterAbilityTypes();

}  // namespace hw
