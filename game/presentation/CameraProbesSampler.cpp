/*
 * Drives the camera rig from Core's late phase. The first update picks the starting tetrahedron
 * and registers the late callback, and destruction takes it off again. A late step blends the
 * probes, then writes the wanted arm length, then eases the arm, so the easing uses a length found
 * in the same frame. While the mesh has no central tetrahedron the whole step is skipped, arm
 * included.
 */
#include "game/presentation/CameraProbesSampler.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/foundation/Core.h"

namespace hw {

void CameraProbesSampler::Start_FirstUpdate() {
  if (!_camProbes.get()) _camProbes = engine::Handle<CameraProbes>(world().findFirst<CameraProbes>());
  if (CameraProbes* probes = _camProbes.get())
    if (DelaunayMesh* mesh = probes->DM()) _currTetra_ix = mesh->centralTetra();
  _wantedDistFromPlayer = _defaultDist_fromPlayer;
  Core::register_forLateUpdate(Callback0(this, &CameraProbesSampler::OnLateUpdate));
  _registered = true;
}

void CameraProbesSampler::OnDestroy_callback() {
  // Destruction can come before the first update; the flag then skips the unregistering.
  if (_registered) Core::unregister_LateUpdate(Callback0(this, &CameraProbesSampler::OnLateUpdate));
  _registered = false;
}

void CameraProbesSampler::OnLateUpdate() {
  CameraProbes* probes = _camProbes.get();
  DelaunayMesh* mesh = probes ? probes->DM() : nullptr;
  if (!mesh || mesh->centralTetra() < 0) return;
  engine::GameObject* sample = _samplingTransform.get();
  engine::GameObject* rotateMe = _rotateMe.get();
  if (sample)
    probes->UpdateCamera(sample->transform().position(), _cam.get(), rotateMe ? &rotateMe->transform() : nullptr,
                         _currTetra_ix);
  Search_for_obstructions();
  lerp_to_wantedDist();
}

void CameraProbesSampler::Search_for_obstructions() {
  engine::GameObject* pivot = _rotateMe.get();
  engine::GameObject* arm = _moveMe.get();
  engine::physics::PhysicsWorld* physics = world().service<engine::physics::PhysicsWorld>();
  // Set first, so that a missing object, service or layer, or a ray that hits nothing, leaves the
  // default length.
  _wantedDistFromPlayer = _defaultDist_fromPlayer;
  if (!pivot || !arm || !physics) return;
  const int layer = engine::Layers::project().nameToLayer("Camera Obstruction");
  // A negative index must not reach the shift below.
  if (layer < 0) return;
  const glm::vec3 from = pivot->transform().position();
  const glm::vec3 dir = -arm->transform().forward();
  if (auto hit = physics->raycast(from, dir, _defaultDist_fromPlayer, 1u << layer))
    _wantedDistFromPlayer = glm::length(hit->point - from);
}

void CameraProbesSampler::lerp_to_wantedDist() {
  engine::GameObject* arm = _moveMe.get();
  if (!arm) return;
  // Taking the length drops any sideways offset; the arm is put back on its local z axis below.
  const float c = glm::length(arm->transform().localPosition());
  const float k = c < _wantedDistFromPlayer ? _expandSpeedCoef : _contractSpeedCoef;
  // The clamp keeps a long frame from overshooting. With c 11.5, wanted 4, speed 5 and a 0.02 s
  // frame the factor is 0.1 and next is 10.75.
  const float next = c + (_wantedDistFromPlayer - c) * std::clamp(world().clock().deltaTime * k, 0.0f, 1.0f);
  arm->transform().setLocalPosition(glm::vec3(0, 0, -next));
}

void CameraProbesSampler::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_cam", _cam);
  engine::field(v, "_moveMe", _moveMe);
  engine::field(v, "_rotateMe", _rotateMe);
  engine::field(v, "_samplingTransform", _samplingTransform);
  engine::field(v, "_defaultDist_fromPlayer", _defaultDist_fromPlayer);
  engine::field(v, "_wantedDistFromPlayer", _wantedDistFromPlayer);
  engine::field(v, "_expandSpeedCoef", _expandSpeedCoef);
  engine::field(v, "_contractSpeedCoef", _contractSpeedCoef);
  engine::field(v, "_camProbes", _camProbes);
  engine::field(v, "_shakePosition", _shakePosition);
}

}  // namespace hw
