/*
 * Polls the completion manager and turns each change of its answer into one colour change of the
 * wall.
 */
#include "game/scenes/flow/SceneCompletion_colorWall_Tracker.h"

#include "engine/core/fields.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneStartEnd_GlowingWall.h"

namespace hw {

void SceneCompletion_colorWall_Tracker::step() {
  SceneCompletionManager* judge = SceneCompletionManager::instance();
  const bool can = judge && judge->canPlayerCompleteYet();
  // An unchanged answer returns here, so the lerp is not requested again every frame. A missing
  // manager counts as "cannot".
  if (can == _canEnter) return;
  _canEnter = can;
  if (SceneStartEnd_GlowingWall* wall = _wall.get()) {
    if (can)
      wall->LerpTo_SecondColor();
    else
      wall->LerpTo_OriginalColor();
  }
}

void SceneCompletion_colorWall_Tracker::describeFields(engine::FieldVisitor& v) {
  CoreStepComponent::describeFields(v);
  engine::field(v, "_wall", _wall);
}

}  // namespace hw
