// NavDestionation_Marker: a short-lived mark where a finger sent the knight or the villagers.
// The markers of both kinds share one class-wide list, oldest first: when a marker starts (its
// first frame, or the frame after it was placed again) it joins the list (retiring the oldest when
// 4 are there already) and from then on it lives 2 s of unscaled time, then leaves the list and
// retires.
//
// Rules:
// - Markers made through Place() come from a template and are pooled: retiring parks the object
//   out of sight (kParked) and keeps it for the next Place() of the same template, so a finger held
//   on the field (a send every 0.1 s) makes no new objects once the pool is warm. Any other marker
//   is destroyed when it retires.
// - A pooled marker destroyed from outside leaves the list and the pool.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace engine::content {
class Template;
}

namespace hw {

class NavDestionation_Marker : public Monobehoover {
 public:
  static constexpr int32_t _maxNumMarkers = 4;
  /// Where retired pooled markers wait, far outside any field.
  static constexpr glm::vec3 kParked{99999, 99999, 99999};

  float _duration = 2;  ///< seconds of unscaled time

  /// A marker from `t` at `at` with no rotation: a retired one of the same template switched on
  /// again, else a new instance. Null when the template gives no marker (the object is kept).
  static NavDestionation_Marker* Place(engine::World& world, const engine::content::Template& t, glm::vec3 at);

  /// The live markers' objects, oldest first (shared by both kinds).
  static const std::vector<engine::Handle<engine::GameObject>>& instances() {
    return _NavDestinationMarkerGO_instances;
  }
  /// Live entries only (the list may hold objects destroyed from outside).
  static int32_t liveCount();
  /// Retired markers kept for reuse (live objects only).
  static int32_t pooledCount();
  /// Room in the class-wide lists for the markers of both kinds (the live list holds 4; a kind's
  /// pool holds at most what the other kind pushed out of it): the placer sizes them when it is set
  /// up, so that sends during play take no storage.
  static constexpr size_t kClassWideRoom = 2 * _maxNumMarkers;
  static void reserveClassWide() {
    _NavDestinationMarkerGO_instances.reserve(kClassWideRoom);
    _retired.reserve(kClassWideRoom);
  }
  static size_t retiredRoom() { return _retired.capacity(); }
  static void ResetClassWide_forTests() {
    _NavDestinationMarkerGO_instances.clear();
    _retired.clear();
  }

  double bournTime() const { return _bournTime; }
  bool isRetired() const { return _isRetired; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  /// Joins the list (retiring the oldest at the limit) and starts the 2 s.
  void join();
  /// Leaves the list; pooled: switched off and kept, else destroyed.
  void retire();
  void removeFromList();

  static std::vector<engine::Handle<engine::GameObject>> _NavDestinationMarkerGO_instances;
  static std::vector<engine::Handle<NavDestionation_Marker>> _retired;
  const engine::content::Template* _template = nullptr;  ///< set for pooled markers
  double _bournTime = 0;
  bool _pendingJoin = false;
  bool _isRetired = false;
  bool _inList = false;
};

}  // namespace hw
