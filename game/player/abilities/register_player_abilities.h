#pragma once

namespace hw {

/// Registers the knight's ability classes and their companions (bases first; the combat and
/// player types must be registered before).
void registerPlayerAbilitiesTypes();

}  // namespace hw
