// SphericalRangeBeacon: a one-shot trigger. The first collider to enter its trigger volume whose
// object's layer is named `triggeringLayer` (any layer when empty) sets `_isTriggered` and is
// passed to `OnTriggerDelegate`; later entries do nothing. Draws its sphere as a debug gizmo.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace hw {

class SphericalRangeBeacon : public engine::Component,
                             public engine::physics::TriggerListener,
                             public IDrawsDebugGizmos {
 public:
  std::string triggeringLayer;
  bool _isTriggered = false;
  OneArgFunctionPointer OnTriggerDelegate;

  bool isTriggered() const { return _isTriggered; }

  void onTriggerEnter(engine::physics::Collider& other) override;
  /// A wire sphere over its sphere collider: centre = position + rotation * collider centre,
  /// radius = the collider's radius + 0.015. Nothing without a sphere collider.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};

}  // namespace hw
