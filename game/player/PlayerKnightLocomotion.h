// PlayerKnightLocomotion: walks the knight over the navigation graph toward the last touched
// destination. The movement input hands it a point; it asks for a path over walkable ground
// (tag 1) and every frame drives the mover along it itself: a 0.2 s start-up ramp, an immediate
// stop while walking is forbidden, an almost instant turn toward the path's next corner, and the
// result clamped onto the graph. It also plays the knight's death, puts the knight on the start
// marker at the first frame and at every in-place restart, and drives "forward velocity".
//
// Locks (multi-owner; every owner releases under its own identity):
// - _stopMoveTouchPath_lock: owned under the movement input's single identity; taken at every
//   ability use, released by the next touched destination. Held: the walk moves by nothing.
// - _stopMoving_lock: the brain's movement holds and the tutorial. Held: the walk moves by nothing
//   (the knight still turns toward its path).
// - _stopRotating_lock: the same owners; only the autopilot dash reads it.
// A held knight stands (its mover's velocity is zero, so its measured speed is zero), while the
// walk keeps the velocity the mover would walk at and gives it back when the hold ends: the 0.2 s
// ramp alone brings the knight back to full speed (half speed 0.1 s after the hold).
// A restart empties the last two (every hold dropped, the room kept); the first keeps its owners.
//
// The walk loop is a sequence on this component: nothing while paused; a running dash steps the
// base's dash, else the walk step; then "forward velocity" moves toward the witnessed speed.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/navigation/nav_path.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/foundation/PermissionsLock.h"

namespace hw {

class AnimMoveStyle_via_HeldItems;
class LazyAnimatorParmSetter;
class PlayerCharacter;

class PlayerKnightLocomotion : public Locomotion_NavChar {
 public:
  /// The walk ramp's rise per second while walking is allowed, and its fall while it is not.
  static constexpr float kRampRise = 5;
  static constexpr float kRampFall = 10000;
  static constexpr float kTurnDegreesPerGameSecond = 4000;
  static constexpr float kDeathWaitSec = 2.5f;

  // Editor data ------------------------------------------------------------------------------------
  engine::Handle<PlayerCharacter> _playerCharacter;
  engine::Handle<engine::GameObject> _playerOnSpawn_startLocation;

  /// A new touched destination: frees the touch-path lock and asks for a path from the knight to
  /// `targPos` over walkable ground (tag 1), which the mover follows once it is computed.
  void SetNavDestin_viaTouch(glm::vec3 targPos);
  /// Every ability use: the knight stops (keeping its path) until the next touched destination.
  void OnAbilUsed_ForgetTouchPath();
  void Put_to_StartLocation();
  /// The ramp: `deltaPos` scaled in place by the coefficient after it rose (allowed) or fell.
  void AllowMove_orNot(glm::vec3& deltaPos, bool isAllow, float coeff_ifAllow);
  /// One walk step over this frame (what the walk loop runs while no dash is running).
  void WalkRun_viaTouchPath();

  bool ANIM_is_dead() const;
  void set_ANIM_is_dead(bool isDead);

  /// Owners each lock has room for from its creation on.
  static constexpr size_t kLockOwnersReserved = 4;
  PermissionsMultiLock& stopMoving_lock() { return _stopMoving_lock; }
  PermissionsMultiLock& stopRotating_lock() { return _stopRotating_lock; }
  PermissionsMultiLock& stopMoveTouchPath_lock() { return _stopMoveTouchPath_lock; }
  float allowMove_coeff01() const { return _allowMove_coeff01; }
  /// The touch path (one object, reused by every send after the first; none before the first send
  /// and after a restart).
  const std::shared_ptr<engine::navigation::NavPath>& pathByTouch() const { return _pathByTouch; }
  /// How many touch destinations were sent since creation.
  int64_t touchDestinationCount() const { return _touchDestinationCount; }
  /// The move style from the held pieces (made on the first frame; null before).
  AnimMoveStyle_via_HeldItems* moveStyle_via_HandHeld() const { return _moveStyle_via_HandHeld.get(); }

  PlayerKnightLocomotion();
  ~PlayerKnightLocomotion() override;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;
  void On_will_die_soon() override;
  void OnSceneRestart();

 private:
  void InitReferences();
  /// The owner identity of the touch-path lock (the movement input's, whoever takes or releases it).
  static LockOwner touchPathOwner();
  static engine::Sequence Idle_or_Navigating(engine::Handle<PlayerKnightLocomotion> self);
  static engine::Sequence DeathSequence(engine::Handle<PlayerKnightLocomotion> self);

  PermissionsMultiLock _stopMoving_lock, _stopRotating_lock, _stopMoveTouchPath_lock;
  float _allowMove_coeff01 = 1;
  /// The velocity the mover walks at, kept while a held step stands it still (_heldLastStep).
  glm::vec3 _walkVelocity{0};
  bool _heldLastStep = false;
  std::shared_ptr<engine::navigation::NavPath> _pathByTouch;
  int64_t _touchDestinationCount = 0;
  std::shared_ptr<LazyAnimatorParmSetter> _lazyAnim_fwdVelocity;
  std::unique_ptr<AnimMoveStyle_via_HeldItems> _moveStyle_via_HandHeld;
  bool _restartRegistered = false;
};

}  // namespace hw
