// Registers the presentation kit's component types with the type registry so content can name them.
#pragma once

namespace hw {
void registerPresentationTypes();
}
