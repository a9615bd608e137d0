/*
 * Turns an object so its local -y axis points at a target object, then optionally stretches one
 * child over the distance. The geometry is done in the parent's space, where the local position
 * and rotation live.
 */
#include "engine/animation/limb.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine::animation {

void Limb::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "_end", end);
  field(v, "_stretch", stretch);
  field(v, "_meshLength", meshLength);
}

void Limb::follow() {
  GameObject* target = end.get();
  if (!target) return;
  Transform& me = transform();
  Transform* start = me.parent();
  const glm::vec3 endWorld = target->transform().position();
  // The end in the start point's space (the limb's own position is its origin there).
  const glm::vec3 endLocal =
      start ? glm::vec3(start->worldToLocalMatrix() * glm::vec4(endWorld, 1.0f)) : endWorld;
  const glm::vec3 d = endLocal - me.localPosition();
  const float len = glm::length(d);
  // The negated comparison makes a NaN length return here too.
  if (!(len > 1e-3f) || !std::isfinite(len)) return;
  const glm::vec3 dir = d / len;
  const glm::vec3 down(0, -1, 0);
  const float c = glm::dot(down, dir);
  glm::quat turn;
  if (c < -0.9999f) {
    turn = glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));  // straight up: half a turn about x
  } else {
    const glm::vec3 axis = glm::cross(down, dir);
    // Gives the turn without trigonometry: for dir +x, c is 0 and axis is +z, so the result is a
    // quarter turn about z.
    turn = glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
  }
  me.setLocalRotation(turn);
  if (GameObject* s = stretch.get()) {
    Transform& st = s->transform();
    const float k = meshLength > 1e-6f ? meshLength : 2.0f;
    const glm::vec3 sc = st.localScale();
    // With len 3 and k 2 the child sits at y -1.5 with y scale 1.5, so its mesh spans 0 to -3.
    st.setLocalPosition({0, -len * 0.5f, 0});
    st.setLocalScale({sc.x, len / k, sc.z});
  }
}

}  // namespace engine::animation
