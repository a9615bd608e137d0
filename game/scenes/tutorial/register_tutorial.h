#pragma once

namespace hw {

/// Registers the tutorial's classes: the manager and its scene objects.
void registerTutorialTypes();

}  // namespace hw
