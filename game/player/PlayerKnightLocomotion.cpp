#include "game/player/PlayerKnightLocomotion.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_system.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Core.h"
#include "game/foundation/FastFunc.h"
#include "game/player/AnimMoveStyle_via_HeldItems.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/LazyAnimatorParmSetter.h"
#include "game/progression/CurrentGear_Holder.h"

namespace hw {

using engine::navigation::NavMover;

namespace {
constexpr const char* kForwardVelocity = "forward velocity";
constexpr engine::animation::ParamKey kIsDead{"is dead"};
constexpr float kSafeLength = 1e-5f;
}  // namespace

LockOwner PlayerKnightLocomotion::touchPathOwner() {
  // One identity for every taker and releaser of the touch-path lock, whether or not the
  // movement input exists (a null owner would make the lock refuse the hold).
  static const char kMovementInput = 0;
  return LockOwner(static_cast<const void*>(&kMovementInput));
}

PlayerKnightLocomotion::PlayerKnightLocomotion() = default;
PlayerKnightLocomotion::~PlayerKnightLocomotion() = default;

void PlayerKnightLocomotion::Awake_callback() {
  Locomotion_NavChar::Awake_callback();
  InitReferences();
  // The locks' owners are a handful (the movement input, the brain's holds, the tutorial): room
  // for them now, so the first ability uses of the road take none.
  _stopMoving_lock.reserve(kLockOwnersReserved);
  _stopRotating_lock.reserve(kLockOwnersReserved);
  _stopMoveTouchPath_lock.reserve(kLockOwnersReserved);
}

void PlayerKnightLocomotion::InitReferences() {
  _lazyAnim_fwdVelocity = LazyAnimatorParmSetter::getExisting_or_MakeNew(this, kForwardVelocity, 0, animator(), 15, 20);
}

void PlayerKnightLocomotion::Start_FirstUpdate() {
  Locomotion_NavChar::Start_FirstUpdate();
  Core::register_OnSceneRestart(Callback0(this, &PlayerKnightLocomotion::OnSceneRestart));
  _restartRegistered = true;
  Put_to_StartLocation();
  // The knight's gear holder (the local player's worn gear).
  Character* owner = OWNER_character();
  _moveStyle_via_HandHeld = std::make_unique<AnimMoveStyle_via_HeldItems>(
      animator(), owner ? dynamic_cast<CurrentGear_Holder*>(owner->currGear_holder()) : nullptr);
  startSequence(Idle_or_Navigating(engine::Handle<PlayerKnightLocomotion>(this)));
}

void PlayerKnightLocomotion::OnDestroy_callback() {
  _moveStyle_via_HandHeld.reset();
  if (_restartRegistered) Core::unregister_OnSceneRestart(Callback0(this, &PlayerKnightLocomotion::OnSceneRestart));
  if (_lazyAnim_fwdVelocity) LazyAnimatorParmSetter::dispose(_lazyAnim_fwdVelocity);
  _lazyAnim_fwdVelocity.reset();
  Locomotion_NavChar::OnDestroy_callback();
}

// Touch paths ---------------------------------------------------------------------------------------

void PlayerKnightLocomotion::SetNavDestin_viaTouch(glm::vec3 targPos) {
  _stopMoveTouchPath_lock.quit_the_lock(touchPathOwner());
  NavMover* mover = navAgent();
  auto* nav = world().service<engine::navigation::NavSystem>();
  if (!mover || !nav) return;
  ++_touchDestinationCount;
  engine::navigation::PathRequest request;
  request.start = mover->position();
  request.end = targPos;
  request.tagMask = NavTagMasks::playerWalkable;
  request.nearestTagMask = NavTagMasks::playerWalkable;
  // The touch path object is reused from send to send (its lists keep their capacity). Sends are
  // spaced wider than a frame and the queue empties each late phase, so it is not queued twice.
  // The first one is lent by the navigation system, with room for its lists and a failure's message.
  _pathByTouch = nav->queuePath(_pathByTouch ? _pathByTouch : nav->lendPath(), request);
  mover->setPath(_pathByTouch);
}

void PlayerKnightLocomotion::OnAbilUsed_ForgetTouchPath() { _stopMoveTouchPath_lock.Lock(touchPathOwner()); }

void PlayerKnightLocomotion::Put_to_StartLocation() {
  NavMover* mover = navAgent();
  engine::GameObject* start = _playerOnSpawn_startLocation.get();
  if (!mover || !start) return;
  mover->clearPath();
  mover->teleport(start->transform().position());
  mover->setEnabled(false);
  mover->setEnabled(true);
}

// The walk ------------------------------------------------------------------------------------------

void PlayerKnightLocomotion::AllowMove_orNot(glm::vec3& deltaPos, bool isAllow, float coeff_ifAllow) {
  const float dt = world().clock().deltaTime;
  if (isAllow)
    _allowMove_coeff01 = std::min(1.0f, _allowMove_coeff01 + coeff_ifAllow * dt);
  else
    _allowMove_coeff01 = std::max(0.0f, _allowMove_coeff01 - kRampFall * dt);
  deltaPos *= _allowMove_coeff01;
}

void PlayerKnightLocomotion::WalkRun_viaTouchPath() {
  NavMover* mover = navAgent();
  if (_isDashing || !_pathByTouch || !mover) {
    _heldLastStep = false;
    return;
  }
  mover->canMove = false;
  mover->acceleration = 20;
  // After a held step the mover goes on from the velocity it walked at, not from standing: the
  // ramp alone brings the knight back to speed.
  if (_heldLastStep) mover->setVelocity(_walkVelocity);
  const glm::vec3 p0 = mover->position();
  const glm::vec3 steer = mover->steeringTarget();
  glm::vec3 next(0.0f);
  glm::quat nextRot = mover->rotation();
  mover->movementUpdate(world().clock().deltaTime, next, nextRot);
  glm::vec3 delta = next - p0;
  const bool allowed = !_stopMoveTouchPath_lock.isLocked() && !_stopMoving_lock.isLocked();
  // A forbidden step moves the knight by nothing, so it stands: its measured speed is zero (it does
  // not run on the spot). The velocity the mover would walk at is kept for the step after the hold.
  _heldLastStep = !allowed;
  if (!allowed) {
    _walkVelocity = mover->velocity();
    mover->holdStill();
  }
  AllowMove_orNot(delta, allowed, kRampRise);
  glm::vec3 target = p0 + delta;
  glm::quat facing = mover->rotation();
  const glm::vec3 toSteer = steer - p0;
  const float len = glm::length(toSteer);
  if (len > kSafeLength) {
    const float maxDegrees = kTurnDegreesPerGameSecond * static_cast<float>(world().clock().time);
    facing = mover->simulateRotationTowards(toSteer / len, maxDegrees);
  }
  ClampToNavMesh(target, engine::navigation::kAnyGraph, _pathByTouch->request.tagMask);
  mover->finalizeMovement(target, facing);
}

engine::Sequence PlayerKnightLocomotion::Idle_or_Navigating(engine::Handle<PlayerKnightLocomotion> self) {
  for (;;) {
    PlayerKnightLocomotion* loco = self.get();
    if (!loco) co_return;
    if (!Core::isPaused()) {
      if (loco->_isDashing) {
        loco->_heldLastStep = false;  // the dash drives the mover; a later walk starts from it
        loco->DashTo_TravelNavPath();
      } else
        loco->WalkRun_viaTouchPath();
      if (loco->_lazyAnim_fwdVelocity) loco->_lazyAnim_fwdVelocity->Enable_shift_towards(loco->witnessed_SpeedPerSec());
    }
    co_await engine::NextFrame{};
  }
}

// Death and restart ---------------------------------------------------------------------------------

bool PlayerKnightLocomotion::ANIM_is_dead() const {
  engine::animation::Animator* a = animator();
  return a && a->getBool(kIsDead);
}

void PlayerKnightLocomotion::set_ANIM_is_dead(bool isDead) {
  if (engine::animation::Animator* a = animator()) a->setBool(kIsDead, isDead);
}

void PlayerKnightLocomotion::On_will_die_soon() {
  stopAllSequences();
  startSequence(DeathSequence(engine::Handle<PlayerKnightLocomotion>(this)));
}

engine::Sequence PlayerKnightLocomotion::DeathSequence(engine::Handle<PlayerKnightLocomotion> self) {
  self->set_ANIM_is_dead(true);
  co_await engine::WaitSeconds{kDeathWaitSec};
  if (PlayerKnightLocomotion* loco = self.get()) loco->ready_for_finishDeath = true;
}

void PlayerKnightLocomotion::OnSceneRestart() {
  ready_for_finishDeath = false;
  set_ANIM_is_dead(false);
  _stopMoving_lock.releaseAll();
  _stopRotating_lock.releaseAll();
  if (auto* nav = world().service<engine::navigation::NavSystem>(); nav && _pathByTouch)
    nav->giveBackPath(std::move(_pathByTouch));
  _pathByTouch.reset();
  _heldLastStep = false;
  Put_to_StartLocation();
  stopAllSequences();
  startSequence(Idle_or_Navigating(engine::Handle<PlayerKnightLocomotion>(this)));
  InitReferences();
}

void PlayerKnightLocomotion::describeFields(engine::FieldVisitor& v) {
  Locomotion_NavChar::describeFields(v);
  engine::field(v, "_playerCharacter", _playerCharacter);
  engine::field(v, "_playerOnSpawn_startLocation", _playerOnSpawn_startLocation);
}

}  // namespace hw
