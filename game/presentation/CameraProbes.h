// CameraProbes: the scene's camera probes, one per vertex of a baked tetrahedral mesh (index i
// belongs to vertex i). UpdateCamera blends the four probes of the tetrahedron holding a point by
// its barycentric weights: the rig pivot looks along the normalised sum of the weighted forward
// directions (world up; a probe's roll has no effect) and the camera's far plane becomes
// max(0.3, near + 0.01, sum of the weighted far distances). When the walk gives up (all four
// weights 0) nothing changes, so the last frame's values stay. Also here: CameraProbe, one probe.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/geometry/DelaunayMesh.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace hw {

struct CameraProbe {
  glm::quat _rot{1, 0, 0, 0};  ///< the view rotation; only its forward direction is used
  float _cullDistance = 100;   ///< far-plane distance
  void describeFields(engine::FieldVisitor& v);
};

class CameraProbes : public engine::Component, public IDelaunayMesh_EventReceiver {
 public:
  engine::Handle<DelaunayMesh> _DM;
  std::vector<CameraProbe> _probes;

  DelaunayMesh* DM() const { return _DM.get(); }
  /// Locates the point, turns `rotateMe` and sets the far plane of `cam`; updates `curTetraIx`.
  /// False (nothing changed) when the walk gave up.
  bool UpdateCamera(glm::vec3 samplePoint, engine::Camera* cam, engine::Transform* rotateMe, int32_t& curTetraIx);
  /// max(0.3, near + 0.01, sum of weighted far distances).
  static float blendedFarPlane(const CameraProbe* const probes[4], glm::vec4 weights, float nearPlane);

  // Editor events: keep the list parallel to the mesh's vertices.
  void OnDelaunayBakeComplete() override {}
  void OnDelaunayVertAdded() override { _probes.push_back(CameraProbe{}); }
  void OnDelaunayVertRemoved(int ix) override;
  void OnDelaunayVertTranslated(int) override {}
  void OnDelaunayVertSelected(int) override {}
  void OnDelaunayVertDeselected(int) override {}

  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
