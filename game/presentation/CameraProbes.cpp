/*
 * Blends the probes of one tetrahedron into a view rotation and a far plane. UpdateCamera has
 * locateForBlend find the tetrahedron and weights, and returns before touching pivot or camera
 * when that blend is unusable. Both outputs come from the same four probes, so the probe list has
 * to keep the mesh's vertex order.
 */
#include "game/presentation/CameraProbes.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "game/presentation/ProbeBlend.h"

namespace hw {

void CameraProbe::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_rot", _rot);
  engine::field(v, "_cullDistance", _cullDistance);
}

float CameraProbes::blendedFarPlane(const CameraProbe* const probes[4], glm::vec4 weights, float nearPlane) {
  float far = 0;
  for (int i = 0; i < 4; ++i) far += weights[i] * probes[i]->_cullDistance;
  // The floors matter because extrapolated weights can be negative: a sum of -5 with a near plane
  // of 0.5 gives 0.51.
  return std::max({0.3f, nearPlane + 0.01f, far});
}

bool CameraProbes::UpdateCamera(glm::vec3 samplePoint, engine::Camera* cam, engine::Transform* rotateMe,
                                int32_t& curTetraIx) {
  DelaunayMesh* mesh = _DM.get();
  if (!mesh) return false;
  const ProbeBlend b = locateForBlend(*mesh, samplePoint, curTetraIx, _probes.size());
  if (!b.usable) return false;
  const CameraProbe* p[4];
  glm::vec3 d(0);
  for (int i = 0; i < 4; ++i) {
    p[i] = &_probes[static_cast<size_t>(b.verts[i])];
    d += b.weights[i] * (p[i]->_rot * glm::vec3(0, 0, 1));
  }
  if (rotateMe) {
    const float len = glm::length(d);
    rotateMe->setRotation(len > 0 ? engine::lookRotation(d / len, glm::vec3(0, 1, 0)) : glm::quat(1, 0, 0, 0));
  }
  if (cam) cam->farClip = blendedFarPlane(p, b.weights, cam->nearClip);
  return true;
}

void CameraProbes::OnDelaunayVertRemoved(int ix) {
  // Later probes shift down one index; an index out of range is ignored.
  if (ix >= 0 && static_cast<size_t>(ix) < _probes.size()) _probes.erase(_probes.begin() + ix);
}

void CameraProbes::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_DM", _DM);
  engine::field(v, "_probes", _probes);
}

}  // namespace hw
