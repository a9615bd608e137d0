// What a monster's brain needs of its movement controller: the three movement modes, the
// destination it writes, the path-end event it listens to while approaching a target, the
// reachable flag it waits for before its first decision, and the two hold locks other components
// take (a held move lock keeps the monster in place, a held rotate lock keeps it from turning).
// WanderChaseFlee_MonsterLoco implements it; tests may give a brain a double.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/small_function.h"
#include "game/foundation/PermissionsLock.h"

namespace hw {

enum class LocoNavigateMode : int32_t { StopPathfinding = 0, wanderAroundPoint = 1, StayWithinRange = 2 };

class I_WanderChaseFlee {
 public:
  using PathEndAction = engine::SmallFunction<void()>;

  virtual ~I_WanderChaseFlee() = default;

  /// Walk to random points at most wanderMaxDistance from the destination, pausing a random time
  /// in [x, y] seconds before each path; wander paths may use monster and player ground.
  virtual void set_wanderAround_mode(float wanderMaxDistance, glm::vec2 wander_onPathFinishedPause) = 0;
  /// Keep the path length to the destination within (x = least, y = wanted, z = greatest).
  virtual void set_stayWithinRange_mode(glm::vec3 acceptableDistRange) = 0;
  virtual void set_stopPathfinding_mode() = 0;
  virtual LocoNavigateMode mode() const = 0;

  virtual glm::vec3 destination() const = 0;
  virtual void set_destination(glm::vec3 destination) = 0;
  /// The controller's own position (the mover's).
  virtual glm::vec3 position() const = 0;

  /// Adds a handler under `key`, replacing one already there under the same key. Handlers run
  /// once, when the mover reaches the end of the current path (or of a later one), then all go.
  virtual void add_onPathEnd_reached(const void* key, PathEndAction action) = 0;
  virtual void remove_onPathEnd_reached(const void* key) = 0;

  /// True once a walkable path joins the monster to the knight; never reset.
  virtual bool reachableByPlayer() const = 0;

  virtual PermissionsMultiLock& ignoreMoveCommands_lock() = 0;
  virtual PermissionsMultiLock& ignoreRotateCommands_lock() = 0;
};

}  // namespace hw
