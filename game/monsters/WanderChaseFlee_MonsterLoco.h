// WanderChaseFlee_MonsterLoco: the movement controller every concrete monster carries. It decides
// nothing: the matrix brain sets a mode and writes the destination; the controller plans paths in
// one sequence and steps the monster once a frame in another.
//
// Modes: StopPathfinding (no planning, no movement step), wanderAroundPoint (random points within
// _wanderMaxDist of the destination, a random pause before each path, monster and knight ground),
// StayWithinRange (keep the true path length to the destination within the band (least, wanted,
// greatest), knight ground only): inside the band it stands and turns toward the destination; too
// far, it follows the path shortened by `wanted` from its end; too near, it takes a flee path of
// (wanted - cut + 0.1) m away from the destination. A destination the graph cannot reach gives no
// path: the monster stands (it does not flee from a point it cannot walk to).
//
// The movement step: unless the move lock is held (then nothing moves the monster, not even
// pushes), the mover's own step plus the spreading vector (neither stunned nor rooted nor under a
// strong immobilising push), the usual push (neither stunned nor rooted) and the strong pushes
// (not rooted), snapped onto the graph. The controller steps the mover itself (the mover never
// moves on its own here); in a frame without the mover's own step the mover is held still, so the
// measured speed is zero while the monster is held (it does not walk on the spot, and it turns
// toward the destination). Path-end handlers run once, when the current path ends.
//
// Death: On_will_die_soon stops the movement step, the planning loop and a path being made, then
// plays the death: cry, "is dead", 3 s, a 0.6 s dissolve, ready_for_finishDeath.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/param_key.h"
#include "engine/core/fields.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "game/foundation/PermissionsLock.h"
#include "game/monsters/I_WanderChaseFlee.h"
#include "game/monsters/MonsterLocomotion.h"

namespace hw {

class RandomAudioScriptableObj;

class WanderChaseFlee_MonsterLoco : public MonsterLocomotion, public I_WanderChaseFlee {
 public:
  struct UpdatePaths_recentVars {
    LocoNavigateMode mode = LocoNavigateMode::StopPathfinding;
    glm::vec3 destin{0.0f};
    glm::vec3 acceptableDistRange{0.0f};
    double prevTime = 0.0;
  };

  static constexpr float kDeathCryWait1 = 1.0f;
  static constexpr float kDeathCryWait2 = 2.0f;
  static constexpr float kDissolveSec = 0.6f;

  // Editor data ------------------------------------------------------------------------------------
  engine::AssetRef<RandomAudioScriptableObj> _deathSound;
  float _destination_maxDeviation = 0.2f;
  float _recomputePath_interval = 0.25f;

  WanderChaseFlee_MonsterLoco();
  ~WanderChaseFlee_MonsterLoco() override;

  /// Once, when spawning completes: "moving_or_idle", the delivery, the planning loop, the step.
  void Init();

  // I_WanderChaseFlee -------------------------------------------------------------------------------
  void set_wanderAround_mode(float wanderMaxDistance, glm::vec2 wander_onPathFinishedPause) override;
  void set_stayWithinRange_mode(glm::vec3 acceptableDistRange) override;
  void set_stopPathfinding_mode() override { _mode = LocoNavigateMode::StopPathfinding; }
  LocoNavigateMode mode() const override { return _mode; }
  glm::vec3 destination() const override { return _destination; }
  void set_destination(glm::vec3 destination) override { _destination = destination; }
  glm::vec3 position() const override;
  void add_onPathEnd_reached(const void* key, PathEndAction action) override;
  void remove_onPathEnd_reached(const void* key) override;
  bool reachableByPlayer() const override { return _reachableByPlayer; }
  PermissionsMultiLock& ignoreMoveCommands_lock() override { return _ignoreMoveCommands_lock; }
  PermissionsMultiLock& ignoreRotateCommands_lock() override { return _ignoreRotateCommands_lock; }

  // State ---------------------------------------------------------------------------------------------
  glm::vec3 acceptableDistRange() const { return _acceptableDistRange; }
  float wanderMaxDist() const { return _wanderMaxDist; }
  glm::vec2 wander_onPathFinishedPause() const { return _wander_onPathFinishedPause; }
  int32_t traversableMasks() const { return _traversableMasks; }
  size_t pathEndHandlerCount() const { return _onPathEnd_reached.size(); }
  const UpdatePaths_recentVars& recentVars() const { return _u; }
  bool isMakingPath() const;
  /// Paths planned so far (a counter for tests and the benchmark).
  int64_t pathsPlanned() const { return _pathsPlanned; }

  // The routines ---------------------------------------------------------------------------------------
  engine::Sequence UpdatePaths_crtn();
  engine::Sequence maintain_CurrentPath();
  engine::Sequence makePath_wanderAroundPoint();
  engine::Sequence makePath_stayWithinRange();
  engine::Sequence Movement_crtn();
  void WalkPath_or_RotateIfStationary();
  /// nextRot turned toward faceTowards (horizontal plane) by at most rotSpeed x frame time degrees.
  void Get_LookRotation(glm::quat& nextRot, glm::vec3 faceTowards, float rotSpeed) const;
  void Recache_u_recentVars();
  virtual engine::Sequence Die();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void On_will_die_soon() override;
  /// Gives the plans' path object back to the navigation system.
  void OnDestroy_callback() override;

 private:
  struct PathEndHandler {
    const void* key;
    PathEndAction action;
  };
  void callPathEndHandlers();
  void setAnimBool(engine::animation::ParamKey name, bool value);
  /// Queues `request` into the kept path object (narrowed by the seeker's tags when there is one).
  bool queuePlanPath(engine::navigation::PathRequest request, bool narrowBySeeker);

  // What the movement step and the path upkeep read every frame comes first and together.
  LocoNavigateMode _mode = LocoNavigateMode::StopPathfinding;
  glm::vec3 _destination{0.0f};
  glm::vec3 _acceptableDistRange{0.0f, 0.5f, 1.0f};
  UpdatePaths_recentVars _u;
  PermissionsMultiLock _ignoreMoveCommands_lock;
  PermissionsMultiLock _ignoreRotateCommands_lock;
  float _wanderMaxDist = 4.0f;
  glm::vec2 _wander_onPathFinishedPause{1.0f, 4.0f};
  engine::SequenceHandle _movement_crtn, _updatePaths_crtn, _MakePath_crtn;
  // In the object memory: every monster has them, made at each spawn.
  engine::ObjectMemoryList<PathEndHandler> _onPathEnd_reached;
  engine::ObjectMemoryList<PathEndHandler> _pathEndCalling;
  int32_t _traversableMasks;
  std::shared_ptr<engine::navigation::NavPath> _planPath;
  int64_t _pathsPlanned = 0;
  bool _initDone = false;
};

}  // namespace hw
