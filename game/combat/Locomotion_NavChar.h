// Locomotion_NavChar: the abstract base of every character's movement on the navigation graph
// (the knight's touch-path walk, the villagers' formation walk, the monsters' wander, chase and
// flee derive from it).
//
// Its frame step (Core's usual group through Monobehoover; it runs also while paused):
//   1. the mover's maximum speed = 4 x the owner's usable movement_speed;
//   2. witnessed_SpeedPerSec = the length of the mover's velocity;
//   3. the spreading vector: the normalised sum of unit pushes away from every nearby body, times
//      the frame time (zero with no bodies); the subclasses add it to their movement.
// Its first update switches the mover's own path searching off: paths reach the mover only
// through explicit requests (the path requester, NavSeeker, or a dash).
//
// A dash runs toward another character along a path computed on the spot, truncated to stop
// `endReachedDist` before the target; the owner's movement calls DashTo_TravelNavPath every frame
// while _isDashing. The dash ends when the mover reaches the end of the path (its callback is
// told), when a new dash starts (the old callback is told first), or when the character is about to
// die (OnWillDie_soon: no callback). A dash whose path cannot be computed ends in its first step.
//
// Death hand-shake: OnWillDie_soon cancels the dash and calls On_will_die_soon; the subclass plays
// its death movement and sets ready_for_finishDeath, which the character's death waits for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_types.h"
#include "game/foundation/Monobehoover.h"

namespace engine::animation {
class Animator;
}
namespace engine::navigation {
class NavMover;
class NavSeeker;
}  // namespace engine::navigation

namespace hw {

class Character;
class Character_Incapacitations;
class Loco_spread_fromChars;

class Locomotion_NavChar : public Monobehoover {
 public:
  /// Told when a dash ends (not when it is cancelled by death): the dasher and the target.
  using DashCompleted = engine::Delegate<void(Character* dasher, Character* target)>;

  Locomotion_NavChar();
  ~Locomotion_NavChar() override;

  // Properties ----------------------------------------------------------------------------------
  Character* OWNER_character() const;
  Character_Incapacitations* incap() const;
  engine::animation::Animator* animator() const;
  engine::navigation::NavMover* navAgent() const;
  engine::navigation::NavSeeker* navAgentSeeker() const;
  float true_nav_radius() const { return _nav_radius; }
  float witnessed_SpeedPerSec() const { return _speed_perSec; }
  bool isDashing() const { return _isDashing; }
  Character* dashTarget() const;
  const std::vector<engine::Handle<Loco_spread_fromChars>>& nearbyBodies() const { return _nearbyBodies; }

  // Death ---------------------------------------------------------------------------------------
  /// Cancels a running dash without telling its callback, then On_will_die_soon.
  void OnWillDie_soon();

  // Dash ----------------------------------------------------------------------------------------
  /// Starts a dash (ending a running one first, which tells its callback). The path is computed at
  /// once over nodes whose tag is in the mask and truncated by endReachedDist (metres); speed in m/s.
  void Dash_to_Character(Character& target, DashCompleted onCompleted_dashToThis, int32_t navWalkableTags_mask,
                         float endReachedDist, float speed);
  /// One dash step over the frame time (call while _isDashing and the game is not paused).
  void DashTo_TravelNavPath();
  /// Ends the dash and tells its callback (dasher = the owner). Nothing to tell when none ran.
  void CompleteDashTo();

  /// Shortens the corner list by `desiredCutLen_m` from its end (a negative cut counts as 0).
  /// `entirePathLength` is the length of the path before the cut. Returns the length cut: the cut
  /// itself, or the whole length of a path no longer than it (whose two last points both stay).
  /// A list of fewer than 2 points is left alone and 0 is returned for both.
  static float TruncateLength_fromEnd(std::vector<glm::vec3>& corners, float desiredCutLen_m, float& entirePathLength);
  static float TruncateLength_fromEnd(engine::navigation::NavPath& path, float desiredCutLen_m,
                                      float& entirePathLength) {
    return TruncateLength_fromEnd(path.corners, desiredCutLen_m, entirePathLength);
  }

  // Queries and helpers -------------------------------------------------------------------------
  /// True while the mover is still waiting for a path; false when it has none; otherwise whether
  /// the mover's destination (NavMover::destination, not the end of its path), less the navigation
  /// radius, lies within `touching_ifDist` of placeToGo (never when no destination was set).
  bool will_Destination_touch_Coord(glm::vec3 placeToGo, float touching_ifDist) const;
  /// Snaps the position onto the graph (masks of -1: no restriction) using and updating the
  /// nearest-node hint. Without a navigation graph the position is left unchanged.
  void ClampToNavMesh(glm::vec3& wanted_nextAi_pos, int32_t graphMask, int32_t tagMask);
  void StoreNearbyBody(engine::Handle<Loco_spread_fromChars> body);
  /// Removes the first occurrence.
  void ForgetNearbyBody(engine::Handle<Loco_spread_fromChars> body);
  void maintain_NavSpeed_as_StatsDescribe();
  void updateSpreadingVec();

  void describeFields(engine::FieldVisitor& v) override;

  // Member order: what the frame steps of the locomotion and its subclasses read and write first
  // (the spreading vector, the flags, the incapacitations, the mover, the graph node and the speed,
  // then the owner and the nearby bodies), on as few cache lines as their sizes allow.

  // Run-time state the subclasses read and write ---------------------------------------------------
  glm::vec3 _charSpreading_vec{0};
  bool _isDashing = false;
  bool ready_for_finishDeath = false;

  // Editor data ------------------------------------------------------------------------------------
  engine::Handle<Character_Incapacitations> _incap;
  engine::Handle<engine::navigation::NavMover> _navAgent;

  // Run-time state the subclasses read and write ---------------------------------------------------
  engine::navigation::NavNode _nearest_pathfindNode;

 private:
  float _speed_perSec = 0;

 public:
  // Editor data ------------------------------------------------------------------------------------
  engine::Handle<Character> _OWNER;

 private:
  std::vector<engine::Handle<Loco_spread_fromChars>> _nearbyBodies;

 public:
  engine::Handle<engine::animation::Animator> _animator;
  engine::Handle<engine::navigation::NavSeeker> _navAgentSeeker;
  float _nav_radius = 1;
  float _moveAccel = 1.5f;
  float _moveDecel = 2.5f;

 protected:
  /// The subclass starts its death movement and sets ready_for_finishDeath when it is done.
  virtual void On_will_die_soon() = 0;

  void Start_FirstUpdate() override;
  void Update_callback() override;

 private:
  glm::quat turnTowardDashTarget() const;

  engine::Handle<Character> _Dash_recentTarg;
  std::shared_ptr<engine::navigation::NavPath> _dash_path;
  DashCompleted _onCompleted_DashTo;
  float _dashTo_speed = 0;
};

}  // namespace hw
