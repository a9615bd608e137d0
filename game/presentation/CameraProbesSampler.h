// CameraProbesSampler: the camera rig's sampler. In its first update it finds the scene's
// CameraProbes (when none is set) and starts from the mesh's central tetrahedron; then, once a
// frame in Core's late phase: the probes turn the pivot (`_rotateMe`) and set the camera's far
// plane; a ray from the pivot backwards along the arm (`_moveMe`), `_defaultDist_fromPlayer` long,
// against the layer "Camera Obstruction" sets the wanted arm length (the hit's distance, else the
// default); the arm eases toward it, c' = c + (wanted - c) clamp01(dt k) with the scaled frame time
// and k = `_expandSpeedCoef` while growing, `_contractSpeedCoef` while shrinking.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/CameraProbes.h"

namespace engine {
class Camera;
}

namespace hw {

class CameraProbesSampler : public Monobehoover {
 public:
  engine::Handle<engine::Camera> _cam;
  engine::Handle<engine::GameObject> _moveMe;
  engine::Handle<engine::GameObject> _rotateMe;
  engine::Handle<engine::GameObject> _samplingTransform;
  float _defaultDist_fromPlayer = 11.5f;
  float _wantedDistFromPlayer = 11.5f;
  float _expandSpeedCoef = 0.8f;
  float _contractSpeedCoef = 5;
  engine::Handle<CameraProbes> _camProbes;
  int32_t _currTetra_ix = -1;
  bool _shakePosition = false;  ///< an editor setting the sampler does not consult

  /// The late step: probes, obstruction search, arm easing.
  void OnLateUpdate();
  void Search_for_obstructions();
  void lerp_to_wantedDist();
  void PostRotate_via_phoneTilt() {}

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  bool _registered = false;
};

}  // namespace hw
