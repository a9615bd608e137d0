/*
 * Reports the held locks as a bit mask and turns the queued timed pushes into three displacement
 * sums, one per kind. add_PushVec only queues; nothing moves until update_PushingVecs runs,
 * normally through the late-update callback held between onCreated and onDestroyed. Each update
 * rebuilds the sums from zero and ages the pushes, so a second run in one frame would use up push
 * time twice and overwrite the first result.
 */
#include "game/combat/Character_Incapacitations.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

int32_t Character_Incapacitations::curr_incapacitMask() const {
  int32_t mask = 0;
  if (_incapacit_Silenced.isLocked()) mask |= 1;
  if (_incapacit_stunned.isLocked()) mask |= 2;
  if (_incapacit_rooted.isLocked()) mask |= 4;
  if (_incapacit_feared.isLocked()) mask |= 8;
  if (_incapacit_dissoriented.isLocked()) mask |= 16;
  return mask;
}

void Character_Incapacitations::add_PushVec(glm::vec3 push_perSec, float durationSeconds, Push_Loco_Vec::How how,
                                            float startDampen_remainingPcnt) {
  Push_Loco_Vec p;
  p.how = how;
  p.remainingSec = durationSeconds;
  p.push_perSec = push_perSec;
  p._startDampen_remainingSec = durationSeconds * startDampen_remainingPcnt;
  _pushVecs.push_back(p);
}

void Character_Incapacitations::update_PushingVecs() { update_PushingVecs(world().clock().deltaTime); }

void Character_Incapacitations::update_PushingVecs(float d0) {
  pushVec_usual = pushVec_strong = pushVecs_strongImmobil = glm::vec3(0.0f);
  size_t keep = 0;
  for (size_t i = 0; i < _pushVecs.size(); ++i) {
    Push_Loco_Vec p = _pushVecs[i];
    float d = d0;
    bool removed = false;
    if (p.remainingSec < d0) {  // the last, partial step still counts
      removed = true;
      d = p.remainingSec;
    }
    // Read before this step's time is subtracted. With a fade starting at 0.5 s, 0.8 s left gives
    // 1 and 0.25 s left gives 0.5.
    const float t =
        p._startDampen_remainingSec == 0 ? 0.0f : std::clamp(p.remainingSec / p._startDampen_remainingSec, 0.0f, 1.0f);
    p.remainingSec -= d;
    const glm::vec3 step = p.push_perSec * t * d;
    switch (p.how) {
      case Push_Loco_Vec::How::usual:
        pushVec_usual += step;
        break;
      case Push_Loco_Vec::How::strong:
        pushVec_strong += step;
        break;
      case Push_Loco_Vec::How::strong_immobilizing:
        pushVecs_strongImmobil += step;
        break;
    }
    // Writes the aged copy back, compacting in place and in order; keep never passes i, so no
    // unread push is overwritten.
    if (!removed) _pushVecs[keep++] = p;
  }
  _pushVecs.resize(keep);
}

void Character_Incapacitations::onCreated() {
  Core::register_forLateUpdate(Callback0::bound<&Character_Incapacitations::LateUpdateMe>(this));
  _registered = true;
}

void Character_Incapacitations::onDestroyed() {
  if (_registered) Core::unregister_LateUpdate(Callback0(this, &Character_Incapacitations::LateUpdateMe));
  _registered = false;
}

}  // namespace hw
