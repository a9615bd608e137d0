#include "game/player/NavDestionation_Marker.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace hw {

std::vector<engine::Handle<engine::GameObject>> NavDestionation_Marker::_NavDestinationMarkerGO_instances;

int32_t NavDestionation_Marker::liveCount() {
  int32_t n = 0;
  for (const auto& h : _NavDestinationMarkerGO_instances)
    if (h.get()) ++n;
  return n;
}

void NavDestionation_Marker::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  auto& list = _NavDestinationMarkerGO_instances;
  // Entries whose objects were destroyed elsewhere do not count toward the limit.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return !h.get(); }), list.end());
  if (static_cast<int32_t>(list.size()) >= _maxNumMarkers) {
    engine::GameObject* oldest = list.front().get();
    list.erase(list.begin());
    if (oldest) world().destroy(oldest);
  }
  list.emplace_back(&gameObject());
  _bournTime = world().clock().unscaledTime;
}

void NavDestionation_Marker::Update_callback() {
  if (!startInvoked()) return;
  if (world().clock().unscaledTime - _bournTime >= _duration) {
    removeFromList();
    world().destroy(&gameObject());
  }
}

void NavDestionation_Marker::removeFromList() {
  auto& list = _NavDestinationMarkerGO_instances;
  const engine::Handle<engine::GameObject> self(&gameObject());
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void NavDestionation_Marker::OnDestroy_callback() { removeFromList(); }

void NavDestionation_Marker::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_duration", _duration);
}

}  // namespace hw
