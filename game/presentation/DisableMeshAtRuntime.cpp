/*
 * Looks up the renderer on its own object once and disables it, if present.
 */
#include "game/presentation/DisableMeshAtRuntime.h"

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"

namespace hw {

void DisableMeshAtRuntime::onStart() {
  if (auto* r = gameObject().getComponent<engine::Renderer>()) r->setEnabled(false);
}

}  // namespace hw
