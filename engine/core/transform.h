// Transform: the placement of one scene object relative to its parent.
// Positions in world units, rotations as quaternions, scale per axis. World values are derived
// from the parent chain on demand (cached until a change on this object or an ancestor).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalPosition(glm::vec3 p);
  void setLocalRotation(glm::quat r);
  void setLocalScale(glm::vec3 s);
  /// Sets the whole local pose from values read off another transform: `unitRotation` is taken as
  /// it is (no normalising), so a copied pose is bit-for-bit the original's.
  void setLocalPoseUnchecked(glm::vec3 position, glm::quat unitRotation, glm::vec3 scale);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(glm::vec3 degrees);

  /// World position: the matrix's translation, read without making the matrix when it is current,
  /// or, for a root whose pose was set since, straight off the local position (the same bits).
  glm::vec3 position() const {
    if (!dirty_) return glm::vec3(world_[3]);
    if (rootReadsLocal_) return localPosition_ + glm::vec3(0.0f);  // -0 reads as +0, as in the matrix
    return positionThroughMatrix();
  }
  glm::quat rotation() const;
  /// World scale as the product of the local scales (lossy under skewed rotations, like any engine's).
  glm::vec3 lossyScale() const;
  void setPosition(glm::vec3 p);
  void setRotation(glm::quat r);
  void setPositionAndRotation(glm::vec3 p, glm::quat r);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(glm::vec3 degrees);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 transformPoint(glm::vec3 local) const;
  glm::vec3 inverseTransformPoint(glm::vec3 world) const;
  /// Direction: rotation only (no scale).
  glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }
  glm::vec3 inverseTransformDirection(glm::vec3 world) const { return glm::inverse(rotation()) * world; }
  /// Vector: rotation and scale, no translation.
  glm::vec3 transformVector(glm::vec3 local) const;
  glm::vec3 inverseTransformVector(glm::vec3 world) const;

  void translate(glm::vec3 worldOffset) { setPosition(position() + worldOffset); }
  void rotate(glm::vec3 eulerDegrees);  ///< about the object's own axes
  void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
  void lookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

 private:
  friend class GameObject;
  void markDirty();
  /// After a change of the local pose: whether a stale read of position() may take the local one.
  void noteLocalPose();
  glm::vec3 positionThroughMatrix() const;

  // Layout: what the frequent reads take (the owner for the parent, the flags, the local position
  // and rotation) comes first and together, so that a position or rotation read of a moving root
  // touches one cache line (its GameObject keeps it on one; see there); the matrix comes last.
  GameObject* owner_;
  mutable bool dirty_ = true;
  // Set only while this object is a root whose local pose (finite position, rotation of sane size)
  // gives the matrix's translation exactly; cleared by every markDirty.
  bool rootReadsLocal_ = false;
  // Set when a child's matrix is made; while it is clear every child is dirty, so a dirtying need
  // not visit them (a moving object with many children whose matrices nobody asks for touches
  // none of them).
  mutable bool childMayBeClean_ = false;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  mutable glm::mat4 world_{1};
};

/// A look rotation (forward along +z, as the game's content is authored). Identity for a zero direction.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = {0, 1, 0});
/// Rotation from Euler angles in degrees, applied z, then x, then y (the convention of the game's content).
glm::quat eulerToQuat(glm::vec3 degrees);
glm::vec3 quatToEuler(glm::quat q);

}  // namespace engine
