#include "game/foundation/debug/DebugToggleEntities.h"

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace hw {

void DebugToggleEntities::toggle(const std::vector<engine::Handle<engine::GameObject>>& group, bool& isOn) {
  isOn = !isOn;
  for (const auto& h : group) {
    engine::GameObject* g = h.get();
    if (!g) continue;
    // Terrain is drawn by a mesh renderer here, so it is switched with the other renderers.
    for (engine::Renderer* r : g->getComponentsInChildren<engine::Renderer>(false)) r->setEnabled(isOn);
  }
}

void DebugToggleEntities::disableHUD() {
  if (world().input().touchCount() != 2) return;
  if (engine::GameObject* h = hud.get()) h->setActive(!h->activeSelf());
}

}  // namespace hw
