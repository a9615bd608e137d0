// Registers the UI layer's components and enumerations with the type registry.
#pragma once

namespace engine::ui {
void registerUiTypes();
}
