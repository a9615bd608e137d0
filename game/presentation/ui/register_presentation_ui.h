// Registers the presentation kit's UI components (and the engine UI layer's) with the type registry.
#pragma once

namespace hw {
void registerPresentationUiTypes();
}
