// Registers the debug components with the type registry so content can name them.
#pragma once

namespace hw {
void registerFoundationDebugTypes();
}
