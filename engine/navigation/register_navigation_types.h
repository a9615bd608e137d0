// Registers the navigation component types with the type registry, so content can name them.
// Call once at start-up (repeat calls do nothing).
#pragma once

namespace engine::navigation {
void registerNavigationTypes();
}
