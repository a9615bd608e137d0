// ReflectProbe_byCameraDist: switches its reflection probe on while the main camera (taken when
// created) is closer than `_enable_if_CloserThan`, off while it is farther; at exactly the
// threshold nothing changes. Its step runs in Core's usual group.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/presentation/ReflectionProbe.h"

namespace engine {
class Camera;
}

namespace hw {

class ReflectProbe_byCameraDist : public engine::Component {
 public:
  engine::Handle<ReflectionProbe> _probe;
  float _enable_if_CloserThan = 50;

  /// The per-frame rule for a camera at distance d.
  void ApplyDistance(float d);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  engine::Handle<engine::Camera> _cachedCam;
  bool _registered = false;
};

}  // namespace hw
