#pragma once

namespace hw {

/// Registers the kinds' character and brain classes (after the monster types, which it registers first).
void registerMonsterKindTypes();

}  // namespace hw
