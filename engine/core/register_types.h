// Registers the engine core's own component types (Camera) with the type registry, so content
// can name them. Call once at start-up (repeat calls do nothing).
#pragma once

namespace engine {
void registerCoreTypes();
}
