// AlienMove: a wanderer inside a box: picks a target, faces its way by mirroring x, moves there over a
// random time, waits, and again.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine::animation {
class Animator;
}

namespace hw {

class AlienMove : public engine::Component {
 public:
  glm::vec3 m_TopLeftBound{0};
  glm::vec3 m_BottomRightBound{0};
  float m_MinMoveTime = 2;
  float m_MaxMoveTime = 5;
  float m_MinWaitTime = 0;
  float m_MaxWaitTime = 2;
  glm::vec3 m_Position{0};  ///< the last target
  /// Told "IsWalking" while a move runs (none: the object's own animator, if any).
  engine::Handle<engine::animation::Animator> m_Animator;
  bool isWalking() const { return walking_; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

 private:
  void setWalking(bool walking);
  engine::Sequence wander();
  engine::Sequence GoToPosition(glm::vec3 target, float moveTime);
  bool walking_ = false;
};

}  // namespace hw
