/*
 * Implements the geometry, text and class-comparison helpers that are too large for the header.
 * They hold no state of their own: results come from the arguments, apart from the shared random
 * generator and the type registry. The Euler overloads of the pivot rotation convert their angles
 * and end in the header's quaternion version, so the formula exists once.
 */
#include "game/foundation/Extensions.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace hw {

bool Extensions::isSameOrDerivedRuntimeClass(const engine::Component& candidate, const engine::Component& model) {
  // Compared before the registry lookup so that an unregistered class still matches itself; a
  // derived match needs both classes registered.
  if (typeid(candidate) == typeid(model)) return true;
  const engine::TypeRegistry& types = engine::TypeRegistry::instance();
  const engine::TypeInfo* want = types.find(typeid(model));
  const engine::TypeInfo* have = types.find(typeid(candidate));
  return want && have && have->derivesFrom(*want);
}

int Extensions::CountLines(const std::string& text) {
  if (text.empty()) return 0;
  int n = 0;
  for (char c : text)
    if (c == '\n') ++n;
  // An unfinished last line counts too: "a\nb" gives 2, while "a\n" gives 1.
  if (text.back() != '\n') ++n;
  return n;
}

glm::vec3 Extensions::randomTube_vec3(float minDistFromCenter_01, float maxDistFromCenter_01, float units_belowEquator,
                                      float units_aboveEquator) {
  engine::Random& r = engine::Random::shared();
  // Uniform in the unit disc: angle uniform, radius as the square root of a uniform draw.
  float angle = r.range(0.0f, 6.2831853f);
  float radius = std::sqrt(r.value());
  glm::vec2 disc(std::cos(angle) * radius, std::sin(angle) * radius);
  float scale = r.range(minDistFromCenter_01, maxDistFromCenter_01);
  glm::vec3 p(disc * scale, 0.0f);
  p.y += r.range(units_belowEquator, units_aboveEquator);
  return p;
}

int Extensions::isAnother_onRight(glm::vec3 fwd, glm::vec3 targetDir, glm::vec3 up) {
  // With up (0,1,0) and fwd (0,0,1) the cross product is (1,0,0), so a target toward +x gives 1.
  // Zero means the target lies in the plane of up and fwd.
  float d = glm::dot(glm::cross(up, fwd), targetDir);
  if (d > 0) return 1;
  if (d < 0) return -1;
  return 0;
}

glm::vec3 Extensions::RotateAroundPivot(glm::vec3 Point, glm::vec3 Pivot, glm::vec3 Euler) {
  return RotateAroundPivot(Point, Pivot, engine::eulerToQuat(Euler));
}

void Extensions::RotateAroundPivot(engine::Transform& Me, glm::vec3 Pivot, glm::quat Angle) {
  // Moves the object only; its own rotation stays as it was.
  Me.setPosition(RotateAroundPivot(Me.position(), Pivot, Angle));
}

void Extensions::RotateAroundPivot(engine::Transform& Me, glm::vec3 Pivot, glm::vec3 Euler) {
  RotateAroundPivot(Me, Pivot, engine::eulerToQuat(Euler));
}

void Extensions::SetGlobalScale(engine::Transform& transf, glm::vec3 globalScale) {
  // With a local scale of one, lossyScale reports what the ancestors contribute. Under a parent
  // scaled by 2, a wanted 3 becomes a local 1.5.
  transf.setLocalScale(glm::vec3(1));
  glm::vec3 s = transf.lossyScale();
  // The floor keeps the division finite when an ancestor is scaled to zero.
  s = glm::max(s, glm::vec3(0.0001f));
  transf.setLocalScale(globalScale / s);
}

void Extensions::LookAtBackwards(engine::Transform& transf, glm::vec3 targetPos) {
  glm::vec3 p = transf.position();
  // Aims at the target mirrored through the object: from the origin, a target at (0,0,5) becomes
  // (0,0,-5).
  transf.lookAt(p + (p - targetPos));
}

Bounds Extensions::TransformBounds(const engine::Transform& _transform, const Bounds& _localBounds) {
  Bounds b;
  b.center = _transform.transformPoint(_localBounds.center);
  glm::vec3 ex = _transform.transformDirection({_localBounds.extents.x, 0, 0});
  glm::vec3 ey = _transform.transformDirection({0, _localBounds.extents.y, 0});
  glm::vec3 ez = _transform.transformDirection({0, 0, _localBounds.extents.z});
  // Summing absolute half-axes gives the upright box around the turned one: extents (2,1,1) turned
  // 90 degrees about z become (1,2,1).
  b.extents = glm::abs(ex) + glm::abs(ey) + glm::abs(ez);
  return b;
}

}  // namespace hw
