// A walk over the components of one class on an object and under it, in the order
// GameObject::getComponentsInChildren lists them (depth first, an object's own first), that makes
// no list: a spawner counts them at its creation to keep room and fills its kept lists at its start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace hw {

/// Hands each live T on `go` and its live descendants to `take`; objects inactive in the hierarchy
/// (and what is under them) are skipped unless `includeInactive`.
template <class T, class Take>
void forEachComponentUnder(const engine::GameObject& go, bool includeInactive, Take&& take) {
  if (!includeInactive && !go.activeInHierarchy()) return;
  for (engine::Component* c : go.components())
    if (T* t = engine::GameObject::match<T>(c); t && c->alive()) take(t);
  for (engine::GameObject* child : go.children())
    if (child->alive()) forEachComponentUnder<T>(*child, includeInactive, take);
}

}  // namespace hw
