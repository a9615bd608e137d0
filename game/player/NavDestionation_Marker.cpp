/*
 * Places, limits, expires and recycles the destination markers. A marker from Place() waits until
 * its own update to join the shared live list, and joining starts its lifetime. Expiry or being
 * pushed out by a newer marker leads to retire(), which parks a pooled marker in _retired for a
 * later Place() or destroys any other. The flags _pendingJoin, _inList and _isRetired tell which
 * stage a marker is in, and must change together with the two lists.
 */
#include "game/player/NavDestionation_Marker.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace hw {

std::vector<engine::Handle<engine::GameObject>> NavDestionation_Marker::_NavDestinationMarkerGO_instances;
std::vector<engine::Handle<NavDestionation_Marker>> NavDestionation_Marker::_retired;

NavDestionation_Marker* NavDestionation_Marker::Place(engine::World& world, const engine::content::Template& t,
                                                      glm::vec3 at) {
  for (size_t i = 0; i < _retired.size(); ++i) {
    NavDestionation_Marker* m = _retired[i].get();
    // A parked marker is reused only for the same template object in the same world. Entries that
    // don't match stay in the pool.
    if (!m || m->_template != &t || &m->world() != &world) continue;
    _retired.erase(_retired.begin() + static_cast<std::ptrdiff_t>(i));
    m->_isRetired = false;
    m->_pendingJoin = true;  // joins in its next update, as a new marker does in its first
    engine::Transform& tr = m->gameObject().transform();
    tr.setPosition(at);
    tr.setRotation(glm::quat(1, 0, 0, 0));
    return m;
  }
  engine::GameObject* go = t.instantiate(world, at, glm::quat(1, 0, 0, 0));
  NavDestionation_Marker* m = go ? go->getComponent<NavDestionation_Marker>() : nullptr;
  // The template is remembered only on this path, and it is what makes retire() keep the marker
  // instead of destroying it.
  if (m) m->_template = &t;
  return m;
}

int32_t NavDestionation_Marker::liveCount() {
  int32_t n = 0;
  for (const auto& h : _NavDestinationMarkerGO_instances)
    if (h.get()) ++n;
  return n;
}

int32_t NavDestionation_Marker::pooledCount() {
  int32_t n = 0;
  for (const auto& h : _retired)
    if (h.get()) ++n;
  return n;
}

void NavDestionation_Marker::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  join();
}

void NavDestionation_Marker::join() {
  _pendingJoin = false;
  auto& list = _NavDestinationMarkerGO_instances;
  // Entries whose objects were destroyed elsewhere do not count toward the limit.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return !h.get(); }), list.end());
  // Dead entries are gone by now, so the front is the oldest live marker. With 4 listed, it is
  // dropped and the newcomer brings the count back to 4.
  if (static_cast<int32_t>(list.size()) >= _maxNumMarkers) {
    engine::GameObject* oldest = list.front().get();
    list.erase(list.begin());
    NavDestionation_Marker* m = oldest ? oldest->getComponent<NavDestionation_Marker>() : nullptr;
    if (m) {
      // Its entry was erased above, so clearing the flag spares retire() a second search of the
      // list.
      m->_inList = false;
      m->retire();
    } else if (oldest) {
      world().destroy(oldest);
    }
  }
  list.emplace_back(&gameObject());
  _inList = true;
  _bournTime = world().clock().unscaledTime;
}

void NavDestionation_Marker::Update_callback() {
  if (!startInvoked() || _isRetired) return;
  // A reused marker has had its first update long ago, so Start_FirstUpdate can't join it again.
  // This branch does, and renews the birth time before expiry is next tested.
  if (_pendingJoin) {
    join();
    return;
  }
  if (_inList && world().clock().unscaledTime - _bournTime >= _duration) retire();
}

void NavDestionation_Marker::retire() {
  removeFromList();
  if (!_template) {
    world().destroy(&gameObject());
    return;
  }
  _isRetired = true;
  _pendingJoin = false;
  // Parked out of sight rather than switched off: switching objects on and off is not free of
  // allocations, moving one is.
  gameObject().transform().setPosition(kParked);
  _retired.emplace_back(this);
}

void NavDestionation_Marker::removeFromList() {
  if (!_inList) return;
  _inList = false;
  auto& list = _NavDestinationMarkerGO_instances;
  const engine::Handle<engine::GameObject> self(&gameObject());
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void NavDestionation_Marker::OnDestroy_callback() {
  // Forcing the flag gets past the early return in removeFromList, so the list is searched
  // whatever stage the marker was in.
  _inList = true;  // an entry may still name this object
  removeFromList();
  const engine::Handle<NavDestionation_Marker> self(this);
  _retired.erase(std::remove(_retired.begin(), _retired.end(), self), _retired.end());
}

void NavDestionation_Marker::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_duration", _duration);
}

}  // namespace hw
