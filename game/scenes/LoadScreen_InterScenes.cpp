/*
 * Keeps a class-wide list of handles to the load screens, so code that holds no pointer to one can
 * find the screen of the active scene. Creating a screen appends its handle, destroying it removes
 * the handle, and a lookup scans whatever is listed in between.
 */
#include "game/scenes/LoadScreen_InterScenes.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
// The live load screens (class-wide: one list for the whole run).
std::vector<engine::Handle<LoadScreen_InterScenes>>& screens() {
  static std::vector<engine::Handle<LoadScreen_InterScenes>> list;
  return list;
}
}  // namespace

LoadScreen_InterScenes* LoadScreen_InterScenes::get_screen_ofCurrentScene() {
  Core* core = Core::instance();
  if (!core) return nullptr;
  const engine::Scene* active = core->world().activeScene();
  // Handles that no longer resolve are skipped, and a screen must match both the live Core's world
  // and its active scene. If several match, the earliest created one wins.
  for (const auto& h : screens()) {
    LoadScreen_InterScenes* s = h.get();
    if (s && &s->world() == &core->world() && s->gameObject().scene() == active) return s;
  }
  return nullptr;
}

bool LoadScreen_InterScenes::Launch(const std::string& destinationScene) {
  engine::log::error("LoadScreen_InterScenes: this load screen has no panel to switch to \"" + destinationScene +
                     "\"; nothing is loaded");
  return false;
}

void LoadScreen_InterScenes::onCreated() { screens().emplace_back(this); }

void LoadScreen_InterScenes::onDestroyed() {
  auto& list = screens();
  list.erase(std::remove(list.begin(), list.end(), engine::Handle<LoadScreen_InterScenes>(this)), list.end());
}

}  // namespace hw
