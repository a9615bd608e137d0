#pragma once

namespace hw {

/// Registers the scene-flow classes (after the foundation's).
void registerScenesTypes();

}  // namespace hw
