// Registers the renderer's component types (mesh renderer, light, particle system and its
// renderer, line and trail renderers) and their enumerations with the type registry, so content
// can name them. Call once at start-up (repeat calls do nothing).
#pragma once

namespace engine {
void registerRenderTypes();
}
