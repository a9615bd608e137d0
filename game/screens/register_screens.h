#pragma once

namespace hw {

/// Registers the meta screens' component types (and, first, the types they build on).
void registerScreensTypes();

}  // namespace hw
