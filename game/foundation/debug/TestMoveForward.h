// TestMoveForward: moves its object by `_moveDir` (normalised, one unit per frame, not scaled by
// time) in its own per-frame call, and shows a red debug line of 2 x `_moveDir` ahead of it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace hw {

class TestMoveForward : public engine::Component, public IDrawsDebugGizmos {
 public:
  glm::vec3 _moveDir{0, 0, 1};

  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onUpdate() override;

 private:
  glm::vec3 lineFrom_{0}, lineTo_{0};
  bool hasLine_ = false;
};

}  // namespace hw
