#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"

namespace engine {

namespace {
// Whether a root's world position can be read off its local pose without the matrix. For a finite
// position and a rotation of sane size (a unit quaternion, as setLocalRotation keeps it) every
// other term the matrix products add to the translation is a zero, and the sums give the local
// position with -0 read as +0. Anything else (infinities, NaN, a huge unchecked rotation, whose
// products overflow) takes the matrix, to give the very same bits as before.
bool rootPositionIsLocal(glm::vec3 p, glm::quat r) {
  // x - x is 0 for a finite x and NaN otherwise; a squared length of at most 16 keeps every
  // component within 4 (and is false for NaN or an overflow).
  const float finite = (p.x - p.x) + (p.y - p.y) + (p.z - p.z);
  return finite == 0.0f && r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w <= 16.0f;
}
}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::markDirty() {
  rootReadsLocal_ = false;
  if (dirty_) return;  // a dirty transform's descendants are dirty already
  dirty_ = true;
  if (!childMayBeClean_) return;  // every child is dirty already, and so is everything below them
  childMayBeClean_ = false;
  for (GameObject* c : owner_->children()) c->transform().markDirty();
}

void Transform::setLocalPosition(glm::vec3 p) {
  const bool tell = owner_->watch_ && !sameBits(p, localPosition_);  // (a new value, to a watched object)
  localPosition_ = p;
  markDirty();
  noteLocalPose();
  if (tell) owner_->tellWatchersNow();
}
void Transform::setLocalRotation(glm::quat r) {
  r = glm::normalize(r);
  const bool tell = owner_->watch_ && !sameBits(r, localRotation_);
  localRotation_ = r;
  markDirty();
  noteLocalPose();
  if (tell) owner_->tellWatchersNow();
}
void Transform::setLocalPoseUnchecked(glm::vec3 position, glm::quat unitRotation, glm::vec3 scale) {
  const bool tell = owner_->watch_ && !(sameBits(position, localPosition_) && sameBits(unitRotation, localRotation_) &&
                                         sameBits(scale, localScale_));
  localPosition_ = position;
  localRotation_ = unitRotation;
  localScale_ = scale;
  markDirty();
  noteLocalPose();
  if (tell) owner_->tellWatchersNow();
}
void Transform::setLocalScale(glm::vec3 s) {
  const bool tell = owner_->watch_ && !sameBits(s, localScale_);
  localScale_ = s;
  markDirty();
  noteLocalPose();
  if (tell) owner_->tellWatchersNow();
}

glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(glm::vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }

const glm::mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1), localScale_);
    Transform* p = parent();
    world_ = p ? p->localToWorldMatrix() * local : local;
    dirty_ = false;
    if (p) p->childMayBeClean_ = true;  // its next dirtying dirties this one again
  }
  return world_;
}

void Transform::noteLocalPose() {
  rootReadsLocal_ = !owner_->parent() && rootPositionIsLocal(localPosition_, localRotation_);
}

glm::vec3 Transform::positionThroughMatrix() const {
  // A root whose matrix was never made or is stale and whose pose was not written since it became
  // a root (a new object, or one detached): its position needs no new matrix either, and the next
  // reads take the inline way until a change dirties it. Transforms live inside their (never const)
  // game objects, so noting that here is writing to a modifiable object.
  if (dirty_ && rootPositionIsLocal(localPosition_, localRotation_)) {
    const glm::vec3 t = localPosition_ + glm::vec3(0.0f);  // x + 0 is x, except that -0 becomes +0, as in the matrix
    const GameObject* parentObject = owner_->parent();
    if (!parentObject) {
      const_cast<Transform*>(this)->rootReadsLocal_ = true;
      return t;
    }
    // A child: the translation column of parent x local is the parent's matrix times the local
    // matrix's fourth column, summed in the product's order. For such a pose that column is (t, 1)
    // whatever the scale: 1 x t plus zeros through the rotation's and the scale's fourth columns,
    // none of them a NaN while the position and rotation are finite. The child's own matrix is left
    // to be made when something asks for it.
    const glm::mat4& m = parentObject->transform().localToWorldMatrix();
    return glm::vec3(m[0] * t.x + m[1] * t.y + m[2] * t.z + m[3] * 1.0f);
  }
  return glm::vec3(localToWorldMatrix()[3]);
}

glm::quat Transform::rotation() const {
  glm::quat r = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) r = p->localRotation_ * r;
  return r;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::setPosition(glm::vec3 p) {
  Transform* par = parent();
  setLocalPosition(par ? glm::vec3(glm::inverse(par->localToWorldMatrix()) * glm::vec4(p, 1)) : p);
}

void Transform::setRotation(glm::quat r) {
  Transform* par = parent();
  setLocalRotation(par ? glm::inverse(par->rotation()) * r : r);
}

void Transform::setPositionAndRotation(glm::vec3 p, glm::quat r) {
  // setPosition then setRotation in one write: the same local values (each is worked out from the
  // parent alone), one dirtying and one word to the watchers instead of two.
  Transform* par = parent();
  const glm::vec3 localP = par ? glm::vec3(glm::inverse(par->localToWorldMatrix()) * glm::vec4(p, 1)) : p;
  const glm::quat localR = glm::normalize(par ? glm::inverse(par->rotation()) * r : r);
  const bool tell = owner_->watch_ && !(sameBits(localP, localPosition_) && sameBits(localR, localRotation_));
  localPosition_ = localP;
  localRotation_ = localR;
  markDirty();
  noteLocalPose();
  if (tell) owner_->tellWatchersNow();
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(glm::vec3 degrees) { setRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1));
}
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1));
}
glm::vec3 Transform::transformVector(glm::vec3 local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0));
}
glm::vec3 Transform::inverseTransformVector(glm::vec3 world) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 0));
}

void Transform::rotate(glm::vec3 eulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(eulerDegrees)); }

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
  if (glm::length(axis) == 0) return;
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
  glm::vec3 d = worldTarget - position();
  if (glm::length(d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Up parallel to forward: pick any perpendicular axis.
    r = glm::cross(std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

glm::quat eulerToQuat(glm::vec3 d) {
  glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 quatToEuler(glm::quat q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // R = Ry * Rx * Rz; m[col][row].
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float rad) {
    float deg = glm::degrees(rad);
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace engine
