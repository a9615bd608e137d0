/*
 * Steps an object along a direction each update and records the line that the gizmo pass draws
 * later.
 */
#include "game/foundation/debug/TestMoveForward.h"

#include "engine/core/game_object.h"

namespace hw {

void TestMoveForward::onUpdate() {
  float len = glm::length(_moveDir);
  // Near-zero lengths give a zero step instead of a division by almost nothing; (0, 0, 5) becomes
  // (0, 0, 1).
  _moveDir = len > 1e-5f ? _moveDir / len : glm::vec3(0);
  transform().setPosition(transform().position() + _moveDir);
  lineFrom_ = transform().position();
  lineTo_ = lineFrom_ + 2.0f * _moveDir;
  hasLine_ = true;
}

void TestMoveForward::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (hasLine_) draw.line(lineFrom_, lineTo_, glm::vec4(1, 0, 0, 1));
}

}  // namespace hw
