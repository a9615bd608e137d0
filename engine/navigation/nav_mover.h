// NavMover: follows a path on the navigation graph and keeps its object on the graph.
//
// - Its position and rotation are its object's. Every finalised move is clamped onto the graph
//   by sliding along the surface from the last node (it never crosses a wall or leaves the mesh).
// - With `canMove` it moves itself every frame (engine update call): movementUpdate over the
//   frame's game time, then finalizeMovement. Without it the owner steps it by hand with the same
//   two calls.
// - Paths come from setPath (ready or still queued) or from searchPath toward `destination`.
//   `autoRepath` re-requests a path to `destination` every `repathInterval` seconds while set.
// - Needs a NavSystem for its World; without one it moves freely and reports no node.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

/// Bounds of a mover's authored motion (a value outside is logged at load and the nearest bound is
/// used; none may be negative).
inline constexpr float kMaxMoverSpeed = 100;            ///< m/s
inline constexpr float kMaxMoverAcceleration = 10000;   ///< m/s^2
inline constexpr float kMaxMoverRotationSpeed = 36000;  ///< degrees per second
inline constexpr float kMaxMoverDistance = 1000;        ///< m, end and waypoint distances

class NavMover final : public Component {
  // Layout: what a frame's steps read (its update, the movement step, the path and end checks)
  // comes first and together, the short path's corners and the settled-node and turn memos
  // included, so that a mover's frame touches few cache lines; what only searches and path
  // changes read comes last. The first line after the component's holds what every step reads:
  // the path's size and corner, the flags, the speeds, the velocity, its transform and world (the
  // character's per-frame speed upkeep writes maxSpeed and reads the velocity, and touches only
  // that line). The pending path itself waits further down behind a flag (a steady mover has
  // none). The short path's corners come last among the hot fields, so a path of two corners ends
  // one line earlier than a longer one. (Offsets of a 64-bit build: the mover takes a 384-byte
  // block of the object memory, on a cache line; the corners start at byte 216.)
  /// The last finalised move's end when it lies over node_ with its height read from it, and what
  /// the graph's answer there depends on (see reuseSettledNode). Whether it holds and the two
  /// revisions are kept apart (settledValid_ among the flags, the revisions after it), so this
  /// 4-byte-aligned part fills what the turn memo leaves of its line.
  struct Settled {
    glm::vec3 position{0};
    int32_t graphMask = 0;
    int32_t tagMask = 0;
  };
  struct LookMemo {
    glm::vec3 direction{0};  // never a unit direction: the first ask computes
    glm::quat rotation{1, 0, 0, 0};
  };

  mutable uint32_t pathSize_ = 0;  ///< corners_.size()
  mutable uint32_t corner_ = 0;
  mutable bool hasPath_ = false;
  mutable bool hasPending_ = false;  ///< pending_ is set (kept by setPending, the only writer)
  bool settledValid_ = false;        ///< settled_ and its revisions hold

 public:
  bool canMove = true;  ///< moves by itself every frame
  bool autoRepath = false;
  bool slowDownAtEnd = true;
  /// Not authored; for comparison tests. While set, a move that starts where the last one ended
  /// (same position, masks and graphs) starts from the node it ended on without asking the graph
  /// for the nearest point again: the graph would give that same node and point.
  bool reuseSettledNode = true;
  float endReachedDistance = 0.2f;        ///< m, 0..kMaxMoverDistance
  float pickNextWaypointDistance = 0.3f;  ///< m, 0..kMaxMoverDistance
  float maxSpeed = 3.5f;      ///< m/s, 0..kMaxMoverSpeed
  float acceleration = 8;     ///< m/s^2, for speeding up and slowing down

 private:
  glm::vec3 velocity_{0};

 public:
  float rotationSpeed = 360;  ///< degrees per second

 private:
  /// Its object's transform and its world, once asked (see ownTransform): the position reads and
  /// the navigation lookups of a frame's steps then stay on this line.
  mutable Transform* ownTransform_ = nullptr;
  mutable World* ownWorld_ = nullptr;

 public:
  int32_t graphMask = kAnyGraph;
  int32_t tagMask = kAnyTag;  ///< nodes it may stand on when clamping, and the tags of its own searches

 private:
  NavNode node_;
  mutable LookMemo lookMemo_;
  Settled settled_;
  uint64_t settledStarts_ = 0;
  uint64_t settledNavRevision_ = 0;
  uint64_t settledGraphRevision_ = 0;
  // What the frame's steps read of the path, beside the mover's other fields for short paths:
  // each corner (x, y, z) with the leg that ends at it (w: the distance from the corner before;
  // 0 for the first).
  static constexpr size_t kShortPath = 4;
  mutable glm::vec4 shortPath_[kShortPath];
  mutable std::vector<glm::vec4> longPath_;

 public:
  float repathInterval = 0.5f;  ///< seconds, with autoRepath
  glm::vec3 destination{std::numeric_limits<float>::infinity()};  ///< run-time state, not authored

  /// The authored fields: the public ones but reuseSettledNode and the destination.
  void describeFields(FieldVisitor& v) override;

  glm::vec3 position() const;
  glm::quat rotation() const;
  /// The velocity it is moving with (m/s), as simulated by the last movementUpdate.
  glm::vec3 velocity() const { return velocity_; }
  /// For a controller that holds it in place for a frame instead of taking its movementUpdate: it
  /// stands, so its velocity is zero and the next movementUpdate starts from rest.
  void holdStill() { velocity_ = glm::vec3(0); }
  /// For a controller that steps it by hand: the velocity the next movementUpdate starts from (its
  /// vertical part is dropped), e.g. a walking velocity the controller kept through a holdStill.
  void setVelocity(glm::vec3 v) { velocity_ = glm::vec3(v.x, 0, v.z); }
  /// The node under it (invalid when it is off the graph or there is none).
  NavNode node() const { return node_; }

  bool hasPath() const;
  bool pathPending() const;
  /// It has a path and stands within endReachedDistance of its end.
  bool reachedEndOfPath() const;
  /// Along the path from its position to the end; infinity without a path.
  float remainingDistance() const;
  /// The corner it is heading for (its position without a path).
  glm::vec3 steeringTarget() const;
  /// The corners of the current path (start first).
  const std::vector<glm::vec3>& pathCorners() const { return corners_; }

  /// Follows this path (copied). A pending path is adopted when it completes; a failed or null
  /// path clears the current one.
  void setPath(const std::shared_ptr<NavPath>& path);
  void setPath(const NavPath& path);
  void clearPath();
  /// Queues a path from its position to `destination` (ignored when the destination is not finite).
  /// Allocates nothing once warm: it reuses a path object of its own when nothing else holds it.
  void searchPath();

  /// The next position and rotation after `dt` seconds of following the path, without moving.
  void movementUpdate(float dt, glm::vec3& nextPosition, glm::quat& nextRotation);
  /// Moves to the position (clamped onto the graph) and rotation.
  void finalizeMovement(glm::vec3 nextPosition, glm::quat nextRotation);
  /// Places it at once (snapped onto the graph), keeping the path.
  void teleport(glm::vec3 position);
  /// How many moves started from the settled node without a nearest query (see reuseSettledNode).
  uint64_t settledStarts() const { return settledStarts_; }
  /// Its rotation turned toward `direction` (horizontal part) by at most `maxDegrees`.
  glm::quat simulateRotationTowards(glm::vec3 direction, float maxDegrees) const;

 protected:
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override;
  /// Gives its lists and path object to the navigation system for later movers.
  void onDestroyed() override;

 private:
  /// Its object's transform and its world (kept: a component stays on the object it was added to,
  /// and in that object's world).
  Transform& ownTransform() const;
  World& ownWorld() const;
  /// The only writer of pending_ (it keeps hasPending_ with it).
  void setPending(std::shared_ptr<NavPath> path) const;
  void adoptPending() const;
  void advanceCorner(glm::vec3 pos) const;
  /// remainingDistance from `pos` (with a path).
  float remainingDistanceFrom(glm::vec3 pos) const;

  void keepCorners(const std::vector<glm::vec3>& from) const;
  /// Room in corners_ and longPath_ for a path of this many corners.
  void roomForPath(size_t corners) const;

  const glm::vec4* pathSteps() const { return pathSize_ <= kShortPath ? shortPath_ : longPath_.data(); }

  mutable std::vector<glm::vec3> corners_;
  mutable std::shared_ptr<NavPath> pending_;
  std::shared_ptr<NavPath> own_;  ///< the path object searchPath reuses (lent by the NavSystem)
  double lastRepath_ = -1e9;
};

}  // namespace engine::navigation
