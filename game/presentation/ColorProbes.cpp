/*
 * Turns points in a baked tetrahedral mesh into camera and sky settings, and switches a reflection
 * probe by camera distance. The samplers hold the index of their current tetrahedron and pass it
 * by reference through UpdateCamera or UpdateSkybox to locateForBlend, so the next search
 * continues from there. That function also decides whether a blend may be applied. The samplers
 * copy the mesh's central tetrahedron in their first update, so a mesh loaded from content has to
 * be in place by then. Callbacks registered with Core are removed on destruction.
 */
#include "game/presentation/ColorProbes.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/content_paths.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/GeometryContent.h"

namespace hw {

void CameraProbe::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_rot", _rot);
  engine::field(v, "_cullDistance", _cullDistance);
}

void SkyboxColorProbe::describeFields(engine::FieldVisitor& v) { engine::field(v, "_color", _color); }

ProbeBlend locateForBlend(const DelaunayMesh& mesh, glm::vec3 point, int32_t& curTetraIx, size_t probeCount) {
  ProbeBlend b;
  mesh.getCurrTetra_andBarycentric(curTetraIx, point, b.weights);
  // An unusable blend is returned here before the tetrahedron is read, so an index outside the
  // mesh is not used as a subscript. The index may still have changed, since the search updates it
  // in place.
  if (b.weights == glm::vec4(0) || curTetraIx < 0 || curTetraIx >= mesh.tetrasCount()) return b;
  const DelaunayMeshTetra& t = mesh.tetras()[static_cast<size_t>(curTetraIx)];
  b.verts[0] = t._x_ix;
  b.verts[1] = t._y_ix;
  b.verts[2] = t._z_ix;
  b.verts[3] = t._w_ix;
  b.usable = true;
  // One vertex without a probe rejects the whole blend, because the callers index their lists with
  // these numbers unchecked. With 10 probes, vertex 9 is accepted and vertex 10 is not.
  for (int32_t v : b.verts)
    if (v < 0 || static_cast<size_t>(v) >= probeCount) b.usable = false;
  return b;
}

// Loading a baked mesh -----------------------------------------------------------------------------

void DelaunayMesh_fromContent::onCreated() {
  DelaunayMesh* mesh = _mesh.get();
  // With no mesh set, one on the same object is used.
  if (!mesh) mesh = gameObject().getComponent<DelaunayMesh>();
  if (!mesh || _bakedMesh.empty()) {
    engine::log::error("DelaunayMesh_fromContent on " + gameObject().name() + ": no mesh component or mesh name");
    return;
  }
  // A baked name of "cave" gives the content path "geometry/cave.mesh.json".
  geometry_content::loadMeshInto(*mesh, engine::contentPath("geometry/" + _bakedMesh + ".mesh.json"));
}

void DelaunayMesh_fromContent::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_mesh", _mesh);
  engine::field(v, "_bakedMesh", _bakedMesh);
}

// Camera probes -------------------------------------------------------------------------------------

float CameraProbes::blendedFarPlane(const CameraProbe* const probes[4], glm::vec4 weights, float nearPlane) {
  // Weights of 0.25 each over distances 100, 100, 200 and 200 give 150.
  float far = 0;
  for (int i = 0; i < 4; ++i) far += weights[i] * probes[i]->_cullDistance;
  // Negative weights outside the mesh can pull the sum down to or below zero; the other two terms
  // keep the far plane positive and beyond the near plane.
  return std::max({0.3f, nearPlane + 0.01f, far});
}

bool CameraProbes::UpdateCamera(glm::vec3 samplePoint, engine::Camera* cam, engine::Transform* rotateMe,
                                int32_t& curTetraIx) {
  DelaunayMesh* mesh = _DM.get();
  if (!mesh) return false;
  const ProbeBlend b = locateForBlend(*mesh, samplePoint, curTetraIx, _probes.size());
  // Nothing has been written yet, so pivot and camera keep their values together.
  if (!b.usable) return false;
  const CameraProbe* p[4];
  glm::vec3 d(0);
  for (int i = 0; i < 4; ++i) {
    p[i] = &_probes[static_cast<size_t>(b.verts[i])];
    // Summing directions rather than quaternions avoids the sign ambiguity of quaternions, where q
    // and -q are the same rotation.
    d += b.weights[i] * (p[i]->_rot * glm::vec3(0, 0, 1));
  }
  if (rotateMe) {
    const float len = glm::length(d);
    // Forward directions that cancel out give a zero vector. The test avoids dividing by that
    // length and falls back to the identity rotation.
    rotateMe->setRotation(len > 0 ? engine::lookRotation(d / len, glm::vec3(0, 1, 0)) : glm::quat(1, 0, 0, 0));
  }
  // Pivot and camera are both optional: a null one is skipped and the other still gets its value.
  if (cam) cam->farClip = blendedFarPlane(p, b.weights, cam->nearClip);
  return true;
}

void CameraProbes::OnDelaunayVertRemoved(int ix) {
  // Erasing moves the later probes down: removing index 1 from A, B, C leaves C at index 1.
  if (ix >= 0 && static_cast<size_t>(ix) < _probes.size()) _probes.erase(_probes.begin() + ix);
}

void CameraProbes::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_DM", _DM);
  engine::field(v, "_probes", _probes);
}

void CameraProbesSampler::Start_FirstUpdate() {
  // A probe set assigned beforehand wins over the search through the world.
  if (!_camProbes.get()) _camProbes = engine::Handle<CameraProbes>(world().findFirst<CameraProbes>());
  if (CameraProbes* probes = _camProbes.get())
    if (DelaunayMesh* mesh = probes->DM()) _currTetra_ix = mesh->centralTetra();
  _wantedDistFromPlayer = _defaultDist_fromPlayer;
  Core::register_forLateUpdate(Callback0(this, &CameraProbesSampler::OnLateUpdate));
  _registered = true;
}

void CameraProbesSampler::OnDestroy_callback() {
  // The callback is built from the same object and method as the registered one, so that Core can
  // match it. The flag covers an object destroyed before its first update.
  if (_registered) Core::unregister_LateUpdate(Callback0(this, &CameraProbesSampler::OnLateUpdate));
  _registered = false;
}

void CameraProbesSampler::OnLateUpdate() {
  CameraProbes* probes = _camProbes.get();
  DelaunayMesh* mesh = probes ? probes->DM() : nullptr;
  // Returning here also leaves the arm where it is, since the search and the easing come after the
  // probes.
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
  // The default goes in before the early returns, so an obstruction from an earlier frame does not
  // linger when the search cannot run.
  _wantedDistFromPlayer = _defaultDist_fromPlayer;
  if (!pivot || !arm || !physics) return;
  const int layer = engine::Layers::project().nameToLayer("Camera Obstruction");
  // An unknown layer has no bit for the mask, and shifting by a negative count is undefined.
  if (layer < 0) return;
  const glm::vec3 from = pivot->transform().position();
  // The ray runs opposite to the arm's forward direction, from the pivot towards where the camera
  // sits behind it.
  const glm::vec3 dir = -arm->transform().forward();
  if (auto hit = physics->raycast(from, dir, _defaultDist_fromPlayer, 1u << layer))
    _wantedDistFromPlayer = glm::length(hit->point - from);
}

void CameraProbesSampler::lerp_to_wantedDist() {
  engine::GameObject* arm = _moveMe.get();
  if (!arm) return;
  const float c = glm::length(arm->transform().localPosition());
  // Separate speeds let the arm pull in faster than it moves out: the defaults are 5 for shrinking
  // and 0.8 for growing.
  const float k = c < _wantedDistFromPlayer ? _expandSpeedCoef : _contractSpeedCoef;
  // Growing from 4 towards 11.5 with speed 0.8 and a 0.02 s frame, the factor is 0.016 and the new
  // length is 4.12. A factor clamped to 1 lands exactly on the wanted length.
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

// Sky probes -----------------------------------------------------------------------------------------

bool Skybox_ColorProbes::UpdateSkybox(glm::vec3 samplePoint, int32_t& curTetraIx) {
  DelaunayMesh* mesh = _DM.get();
  if (!mesh) return false;
  const ProbeBlend b = locateForBlend(*mesh, samplePoint, curTetraIx, _probes.size());
  if (!b.usable) return false;
  glm::vec4 tint(0);
  for (int i = 0; i < 4; ++i) tint += b.weights[i] * _probes[static_cast<size_t>(b.verts[i])]._color;
  // Stored before the renderer is looked up, so lastTint() reports the blend even when there is no
  // sky renderer or material to colour.
  _lastTint = tint;
  if (engine::Renderer* r = _skyboxRenderer.get())
    if (engine::Material* m = r->material()) m->setColor(engine::properties::Tint, tint);
  return true;
}

void Skybox_ColorProbes::OnDelaunayVertRemoved(int ix) {
  // The bounds check makes a negative or too large index a no-op.
  if (ix >= 0 && static_cast<size_t>(ix) < _probes.size()) _probes.erase(_probes.begin() + ix);
}

void Skybox_ColorProbes::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_DM", _DM);
  engine::field(v, "_probes", _probes);
  engine::field(v, "_skyboxRenderer", _skyboxRenderer);
}

void SkyboxColorProbes_Sampler::Start_FirstUpdate() {
  if (!_skyboxProbes.get()) _skyboxProbes = engine::Handle<Skybox_ColorProbes>(world().findFirst<Skybox_ColorProbes>());
  if (Skybox_ColorProbes* probes = _skyboxProbes.get())
    if (DelaunayMesh* mesh = probes->DM()) _currTetra_ix = mesh->centralTetra();
}

void SkyboxColorProbes_Sampler::Update_callback() {
  Skybox_ColorProbes* probes = _skyboxProbes.get();
  DelaunayMesh* mesh = probes ? probes->DM() : nullptr;
  engine::GameObject* sample = _samplingTransform.get();
  // Without a sampling object there is no point to locate, so the sky keeps its tint.
  if (!mesh || mesh->centralTetra() < 0 || !sample) return;
  probes->UpdateSkybox(sample->transform().position(), _currTetra_ix);
}

void SkyboxColorProbes_Sampler::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_samplingTransform", _samplingTransform);
  engine::field(v, "_skyboxProbes", _skyboxProbes);
}

// Reflection probe switch ----------------------------------------------------------------------------

void ReflectProbe_byCameraDist::onCreated() {
  // The camera is looked up once, here; OnUpdate measures to this one and does nothing when its
  // handle is empty.
  _cachedCam = engine::Handle<engine::Camera>(world().mainCamera());
  Core::registerForUpdate(Callback0(this, &ReflectProbe_byCameraDist::OnUpdate));
  _registered = true;
}

void ReflectProbe_byCameraDist::onDestroyed() {
  if (_registered) Core::unregisterForUpdate(Callback0(this, &ReflectProbe_byCameraDist::OnUpdate));
  _registered = false;
}

void ReflectProbe_byCameraDist::OnUpdate() {
  engine::Camera* cam = _cachedCam.get();
  if (!cam) return;
  ApplyDistance(glm::length(cam->transform().position() - transform().position()));
}

void ReflectProbe_byCameraDist::ApplyDistance(float d) {
  ReflectionProbe* probe = _probe.get();
  if (!probe) return;
  // Both comparisons are strict, so at exactly the limit the probe keeps its state. With the limit
  // at 50, a distance of 49 switches it on and 51 switches it off. The enabled() tests limit
  // setEnabled to real changes.
  if (d < _enable_if_CloserThan && !probe->enabled()) probe->setEnabled(true);
  if (d > _enable_if_CloserThan && probe->enabled()) probe->setEnabled(false);
}

void ReflectProbe_byCameraDist::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_probe", _probe);
  engine::field(v, "_enable_if_CloserThan", _enable_if_CloserThan);
}

}  // namespace hw
