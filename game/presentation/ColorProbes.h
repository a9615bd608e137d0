// Camera and sky colour probes. Probe points are the vertices of a baked tetrahedral mesh
// (DelaunayMesh); each vertex carries one probe. A sampler locates its sampling point every frame
// (walking on from the tetrahedron it found in the previous frame), blends the four probes of that
// tetrahedron by their barycentric weights and applies the result:
//   CameraProbes + CameraProbesSampler      the rig pivot's view direction and the camera's far
//                                           plane (late phase); the arm is pulled in when scenery
//                                           on the layer "Camera Obstruction" blocks the view;
//   Skybox_ColorProbes + SkyboxColorProbes_Sampler   the sky material's "_Tint" (usual group).
// ReflectProbe_byCameraDist switches a reflection probe on only while the main camera is near it.
//
// Rules:
// - A sampler does nothing while the scene has no probe set or its mesh has no start tetrahedron.
// - Outside the mesh the walk stops at the hull and its weights (some negative) extrapolate.
// - When the walk gives up (all four weights 0) the last applied camera values and sky tint are
//   kept, instead of a far plane of 0.3 and a transparent black sky for that frame.
// - The probe lists stay parallel to the mesh's vertices through the IDelaunayMesh_EventReceiver
//   events that the authoring tools raise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/geometry/DelaunayMesh.h"

namespace engine {
class Camera;
}

namespace hw {

struct CameraProbe {
  glm::quat _rot{1, 0, 0, 0};
  float _cullDistance = 100;
  void describeFields(engine::FieldVisitor& v);
};

struct SkyboxColorProbe {
  glm::vec4 _color{1, 1, 1, 1};
  void describeFields(engine::FieldVisitor& v);
};

/// The blend of one located point: the four vertex indices of its tetrahedron and their weights.
struct ProbeBlend {
  int32_t verts[4] = {-1, -1, -1, -1};
  glm::vec4 weights{0};
  /// False when the walk gave up (all four weights 0) or a vertex has no probe.
  bool usable = false;
};

/// Locates `point` from `curTetraIx` (updated in place) and names the four weighted vertices;
/// `probeCount` is the length of the probe list they index.
ProbeBlend locateForBlend(const DelaunayMesh& mesh, glm::vec3 point, int32_t& curTetraIx, size_t probeCount);

/// Loads a baked mesh from content/geometry/<name>.mesh.json into the mesh component.
class DelaunayMesh_fromContent : public engine::Component {
 public:
  engine::Handle<DelaunayMesh> _mesh;
  std::string _bakedMesh;  ///< the name under content/geometry, without ".mesh.json"
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

class CameraProbes : public engine::Component, public IDelaunayMesh_EventReceiver {
 public:
  engine::Handle<DelaunayMesh> _DM;
  std::vector<CameraProbe> _probes;

  DelaunayMesh* DM() const { return _DM.get(); }
  /// Locates the point, turns `rotateMe` to the blended direction and sets the camera's far
  /// plane; false (nothing changed) when the walk gave up.
  bool UpdateCamera(glm::vec3 samplePoint, engine::Camera* cam, engine::Transform* rotateMe, int32_t& curTetraIx);
  /// The far plane for blended weights: max(0.3, near + 0.01, sum of weighted far distances).
  static float blendedFarPlane(const CameraProbe* const probes[4], glm::vec4 weights, float nearPlane);

  void OnDelaunayBakeComplete() override {}
  void OnDelaunayVertAdded() override { _probes.push_back(CameraProbe{}); }
  void OnDelaunayVertRemoved(int ix) override;
  void OnDelaunayVertTranslated(int) override {}
  void OnDelaunayVertSelected(int) override {}
  void OnDelaunayVertDeselected(int) override {}

  void describeFields(engine::FieldVisitor& v) override;
};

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
  bool _shakePosition = false;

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

class Skybox_ColorProbes : public engine::Component, public IDelaunayMesh_EventReceiver {
 public:
  engine::Handle<DelaunayMesh> _DM;
  std::vector<SkyboxColorProbe> _probes;
  /// The renderer whose material is the sky's (its material carries "_Tint").
  engine::Handle<engine::Renderer> _skyboxRenderer;

  DelaunayMesh* DM() const { return _DM.get(); }
  /// Locates the point and sets the sky tint; false (tint kept) when the walk gave up.
  bool UpdateSkybox(glm::vec3 samplePoint, int32_t& curTetraIx);
  glm::vec4 lastTint() const { return _lastTint; }

  void OnDelaunayBakeComplete() override {}
  void OnDelaunayVertAdded() override { _probes.push_back(SkyboxColorProbe{}); }
  void OnDelaunayVertRemoved(int ix) override;
  void OnDelaunayVertTranslated(int) override {}
  void OnDelaunayVertSelected(int) override {}
  void OnDelaunayVertDeselected(int) override {}

  void describeFields(engine::FieldVisitor& v) override;

 private:
  glm::vec4 _lastTint{1, 1, 1, 1};
};

class SkyboxColorProbes_Sampler : public Monobehoover {
 public:
  engine::Handle<engine::GameObject> _samplingTransform;
  engine::Handle<Skybox_ColorProbes> _skyboxProbes;
  int32_t _currTetra_ix = -1;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;
};

/// Stands in for the engine's reflection probe (the renderer has none): a switch that the
/// distance rule below turns on and off.
class ReflectionProbe : public engine::Component {};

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
