// NavDestionation_Marker: a short-lived mark where a finger sent the knight or the villagers.
// The markers of both kinds share one class-wide list, oldest first: on its first frame a marker
// joins the list (destroying the oldest when 4 are there already) and from then on it lives 2 s
// of unscaled time, then leaves the list and destroys its object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class NavDestionation_Marker : public Monobehoover {
 public:
  static constexpr int32_t _maxNumMarkers = 4;

  float _duration = 2;  ///< seconds of unscaled time

  /// The live markers' objects, oldest first (shared by both kinds).
  static const std::vector<engine::Handle<engine::GameObject>>& instances() {
    return _NavDestinationMarkerGO_instances;
  }
  /// Live entries only (the list may hold objects destroyed from outside).
  static int32_t liveCount();
  static void ResetClassWide_forTests() { _NavDestinationMarkerGO_instances.clear(); }

  double bournTime() const { return _bournTime; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  void removeFromList();

  static std::vector<engine::Handle<engine::GameObject>> _NavDestinationMarkerGO_instances;
  double _bournTime = 0;
};

}  // namespace hw
