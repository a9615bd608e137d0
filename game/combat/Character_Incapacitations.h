// Character_Incapacitations: a character's five incapacitation locks and its timed pushes.
// Each lock is a multi-owner lock: an owner locks and releases under its own identity, and the
// character is incapacitated in that way while any owner holds it. This component never releases a
// lock itself and gives the locks no behaviour; their readers do (ability brains, movers).
// Pushes are short timed velocities; in Core's late group (which runs every frame, also while the
// game is paused, then by the paused frame time) they become three per-frame displacements, one per
// push kind, which the character's mover adds to its position in the next frame.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object_memory_allocator.h"
#include "game/foundation/PermissionsLock.h"

namespace hw {

class Push_Loco_Vec {
 public:
  enum class How { usual = 0, strong = 1, strong_immobilizing = 2 };

  How how = How::usual;
  float remainingSec = 0;               ///< seconds of push left
  glm::vec3 push_perSec{0.0f};          ///< world units per second
  float _startDampen_remainingSec = 0;  ///< the push fades once less than this remains
};

class Character_Incapacitations : public engine::Component {
 public:
  Character_Incapacitations() { _pushVecs.reserve(10); }

  /// False while silenced, disoriented or feared.
  bool canCastAbils() const {
    return !_incapacit_Silenced.isLocked() && !_incapacit_dissoriented.isLocked() && !_incapacit_feared.isLocked();
  }
  /// The held locks: silenced 1, stunned 2, rooted 4, feared 8, disoriented 16.
  int32_t curr_incapacitMask() const;

  /// Appends a push lasting `durationSeconds` that fades over the last `startDampen_remainingPcnt`
  /// (a fraction 0..1) of its duration.
  void add_PushVec(glm::vec3 push_perSec, float durationSeconds, Push_Loco_Vec::How how,
                   float startDampen_remainingPcnt);
  /// Recomputes the three displacements from the pushes, over this frame's game time.
  void update_PushingVecs();
  /// The same over a given frame time (seconds).
  void update_PushingVecs(float frameDeltaTime);

  const engine::ObjectMemoryList<Push_Loco_Vec>& pushVecs() const { return _pushVecs; }

  // The three displacements and the five locks (read-write). Member order: the displacements and
  // the pushes they are made from (the late step's work) first, together, then the locks.
  glm::vec3 pushVec_usual{0.0f};
  glm::vec3 pushVec_strong{0.0f};
  glm::vec3 pushVecs_strongImmobil{0.0f};

 private:
  engine::ObjectMemoryList<Push_Loco_Vec> _pushVecs;  // in the object memory: made at each spawn

 public:
  PermissionsMultiLock _incapacit_Silenced;
  PermissionsMultiLock _incapacit_stunned;
  PermissionsMultiLock _incapacit_rooted;
  PermissionsMultiLock _incapacit_feared;
  PermissionsMultiLock _incapacit_dissoriented;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  /// The late-group callback.
  void LateUpdateMe() { update_PushingVecs(); }

  bool _registered = false;
};

}  // namespace hw
