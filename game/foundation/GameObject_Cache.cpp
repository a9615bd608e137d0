/*
 * Moves pooled copies between a stack of idle ones and a list of handed-out ones, newest first.
 * Start-up fills the stack, requests pop it, and returns push back onto it. Once the stack is
 * empty, a request recycles the back of the active list, so the pool does not grow to meet demand.
 * Requests made before start-up find nothing.
 */
#include "game/foundation/GameObject_Cache.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace hw {

void GameObject_Cache::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_goCacheSize", _goCacheSize);
  engine::field(v, "_prefab", _prefab);
}

void GameObject_Cache::Start_FirstUpdate() {
  const engine::content::Template* tpl = _prefab.empty() ? nullptr : _prefab.get();
  if (!tpl) {
    // A pool of size zero may go without a template; only one that should hold copies reports the
    // missing asset.
    if (_goCacheSize > 0)
      engine::log::error("GameObject_Cache on " + std::string(gameObject().name()) + ": no template \"" +
                         std::string(_prefab.name) + "\"");
    return;
  }
  for (int32_t i = 0; i < _goCacheSize; ++i) {
    engine::GameObject* copy = tpl->instantiate(world());
    if (!copy) break;
    copy->setActive(false);
    _cached_gos.emplace_back(copy);
  }
}

engine::GameObject* GameObject_Cache::createFromCache() {
  // Copies destroyed by someone else are forgotten on the way.
  while (!_cached_gos.empty()) {
    engine::GameObject* top = _cached_gos.back().get();
    _cached_gos.pop_back();
    if (!top) continue;
    // Inserting at the front keeps the longest-used copy at the back, where recycling looks. No
    // hook runs for an idle copy.
    _active_gos.insert(_active_gos.begin(), engine::Handle<engine::GameObject>(top));
    top->setActive(true);
    return top;
  }
  while (!_active_gos.empty()) {
    engine::GameObject* oldest = _active_gos.back().get();
    _active_gos.pop_back();
    if (!oldest) continue;
    // The subclass first drops what still runs for the old use, then resets the copy. In a pool of
    // two, the third request without a return takes back the first copy handed out.
    OnActiveObj_ReUsed_Prematurely(oldest);
    onCreateFromCache(oldest);
    oldest->setActive(true);
    _active_gos.insert(_active_gos.begin(), engine::Handle<engine::GameObject>(oldest));
    return oldest;
  }
  return nullptr;
}

void GameObject_Cache::ReturnToCache(engine::GameObject* splatInstance) {
  if (!splatInstance) return;
  splatInstance->setActive(false);
  engine::Handle<engine::GameObject> h(splatInstance);
  _active_gos.erase(std::remove(_active_gos.begin(), _active_gos.end(), h), _active_gos.end());
  _cached_gos.push_back(h);
}

}  // namespace hw
