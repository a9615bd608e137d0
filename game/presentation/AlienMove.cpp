/*
 * Moves an object between random points of a box for as long as its sequence runs. The start
 * records the position and launches wander, which picks a target, turns the object, awaits
 * GoToPosition and then pauses. The walking flag and the animator's parameter are set together
 * around each move.
 */
#include "game/presentation/AlienMove.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace hw {

void AlienMove::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "m_TopLeftBound", m_TopLeftBound);
  engine::field(v, "m_BottomRightBound", m_BottomRightBound);
  engine::field(v, "m_MinMoveTime", m_MinMoveTime);
  engine::field(v, "m_MaxMoveTime", m_MaxMoveTime);
  engine::field(v, "m_MinWaitTime", m_MinWaitTime);
  engine::field(v, "m_MaxWaitTime", m_MaxWaitTime);
  engine::field(v, "m_Animator", m_Animator);
}

void AlienMove::setWalking(bool walking) {
  walking_ = walking;
  // Looked up on first use and tried again on later calls while none is found.
  if (!m_Animator) m_Animator = gameObject().getComponent<engine::animation::Animator>();
  if (engine::animation::Animator* a = m_Animator.get()) a->setBool(engine::animation::ParamKey("IsWalking"), walking);
}

void AlienMove::onStart() {
  m_Position = transform().position();
  startSequence(wander());
}

engine::Sequence AlienMove::wander() {
  engine::Random& rng = engine::Random::shared();
  for (;;) {
    glm::vec3 target;
    for (int a = 0; a < 3; ++a) {
      // Sorting each axis lets the two corners be given in any order: y bounds of 3 and -3 give
      // the range -3 to 3.
      float lo = std::min(m_TopLeftBound[a], m_BottomRightBound[a]),
            hi = std::max(m_TopLeftBound[a], m_BottomRightBound[a]);
      target[a] = rng.range(lo, hi);
    }
    // Compares with the previous target, so it must run before m_Position is overwritten. An equal
    // x counts as facing right, and the object's own scale is replaced by 1 or -1.
    transform().setLocalScale(target.x >= m_Position.x ? glm::vec3(1, 1, 1) : glm::vec3(-1, 1, 1));
    m_Position = target;
    const float moveTime = rng.range(m_MinMoveTime, m_MaxMoveTime);
    const float waitTime = rng.range(m_MinWaitTime, m_MaxWaitTime);
    co_await GoToPosition(target, moveTime);
    // A zero wait still yields a frame; with a zero move time as well, the loop would otherwise
    // never give control back.
    if (waitTime > 0)
      co_await engine::WaitSeconds{waitTime};
    else
      co_await engine::NextFrame{};
  }
}

engine::Sequence AlienMove::GoToPosition(glm::vec3 target, float moveTime) {
  setWalking(true);
  const glm::vec3 start = transform().position();
  float elapsed = 0;
  // Testing moveTime first keeps a zero duration from reaching the division below. After 0.5 s of
  // a 2 s move the blend is 0.25.
  while (moveTime > 0 && elapsed < moveTime) {
    transform().setPosition(glm::mix(start, target, elapsed / moveTime));
    elapsed += world().clock().deltaTime;
    co_await engine::NextFrame{};
  }
  setWalking(false);
}

}  // namespace hw
