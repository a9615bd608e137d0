/*
 * Moves a monster for its brain, which picks a mode and a destination, and plays its death. Init
 * starts three sequences side by side: the delivery out of the spawn area, a planner
 * (UpdatePaths_crtn) and a walker (Movement_crtn). The planner turns the current mode into a path
 * on the mover and watches it until it ends or the orders change; the walker advances the mover
 * along whatever path it has, adding pushes and turning. They share _mode, _destination and the
 * mover, while _u holds the orders the current plan was made from. On_will_die_soon stops planner
 * and walker before Die begins.
 */
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Core.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/anim/AudioMisc.h"
#include "game/presentation/anim/LazyAnimatorParmSetter.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

using engine::navigation::NavMover;
using engine::navigation::NavPath;
using engine::navigation::NavSystem;
using engine::navigation::PathRequest;

namespace {
constexpr engine::animation::ParamKey kMovingOrIdle{"moving_or_idle"};
constexpr engine::animation::ParamKey kIsDead{"is dead"};
constexpr float kFleeExtra = 0.1f;

// Accepts an empty handle, and empties the handle after stopping so that later tests see nothing
// running.
void stopHandle(engine::Component& host, engine::SequenceHandle& h) {
  if (h) host.stopSequence(h);
  h = {};
}
}  // namespace

WanderChaseFlee_MonsterLoco::WanderChaseFlee_MonsterLoco()
    : _traversableMasks(NavTagMasks::playerWalkable | NavTagMasks::monsterWalkable) {
  // callPathEndHandlers swaps these two buffers, so both get room up front.
  _onPathEnd_reached.reserve(4);
  _pathEndCalling.reserve(4);
}
WanderChaseFlee_MonsterLoco::~WanderChaseFlee_MonsterLoco() = default;

void WanderChaseFlee_MonsterLoco::OnDestroy_callback() {
  // Handed back before the base teardown, which returns the separate path used for the delivery.
  if (_planPath)
    if (auto* nav = world().service<NavSystem>()) nav->giveBackPath(std::move(_planPath));
  MonsterLocomotion::OnDestroy_callback();
}

void WanderChaseFlee_MonsterLoco::describeFields(engine::FieldVisitor& v) {
  MonsterLocomotion::describeFields(v);
  engine::field(v, "_deathSound", _deathSound);
  engine::field(v, "_destination_maxDeviation", _destination_maxDeviation);
  engine::field(v, "_recomputePath_interval", _recomputePath_interval);
}

glm::vec3 WanderChaseFlee_MonsterLoco::position() const {
  if (NavMover* m = navAgent()) return m->position();
  return gameObject().transform().position();
}

// True only because both path-making sequences empty this handle on each of their exits; a new
// exit must do the same.
bool WanderChaseFlee_MonsterLoco::isMakingPath() const { return static_cast<bool>(_MakePath_crtn); }

void WanderChaseFlee_MonsterLoco::setAnimBool(engine::animation::ParamKey name, bool value) {
  if (engine::animation::Animator* a = animator()) a->setBool(name, value);
}

void WanderChaseFlee_MonsterLoco::Init() {
  // A second run would start another planner and walker, and the two walkers would both step the
  // same mover within a frame.
  if (_initDone) {
    engine::log::error("WanderChaseFlee_MonsterLoco: Init called more than once on " +
                       std::string(gameObject().name()));
    return;
  }
  _initDone = true;
  _OWNER_asMonster = dynamic_cast<MonsterCharacter*>(OWNER_character());
  // The path object of its plans, taken now rather than at its first plan (after a pause of its
  // own, in the middle of play).
  if (!_planPath)
    if (auto* nav = world().service<NavSystem>()) _planPath = nav->lendPath();
  setAnimBool(kMovingOrIdle, true);
  startSequence(enterPlayerReachable_navRegion({}));
  _updatePaths_crtn = startSequence(UpdatePaths_crtn());
  _movement_crtn = startSequence(Movement_crtn());
}

// Modes ----------------------------------------------------------------------------------------------------

void WanderChaseFlee_MonsterLoco::set_wanderAround_mode(float wanderMaxDistance, glm::vec2 pause) {
  // A change of distance or pause alone does not end a wander path under way; the new values count
  // from the next plan. A change of mode is noticed by maintain_CurrentPath, which then lets the
  // planner start over.
  _wanderMaxDist = wanderMaxDistance;
  _mode = LocoNavigateMode::wanderAroundPoint;
  _wander_onPathFinishedPause = pause;
  _traversableMasks = NavTagMasks::playerWalkable | NavTagMasks::monsterWalkable;
}

void WanderChaseFlee_MonsterLoco::set_stayWithinRange_mode(glm::vec3 acceptableDistRange) {
  _mode = LocoNavigateMode::StayWithinRange;
  _traversableMasks = NavTagMasks::playerWalkable;
  // The components are the least, wanted and greatest path length to the destination, in that
  // order.
  _acceptableDistRange = acceptableDistRange;
}

void WanderChaseFlee_MonsterLoco::add_onPathEnd_reached(const void* key, PathEndAction action) {
  // One handler per key: adding again under the same key replaces the action and keeps its place
  // in the calling order.
  for (PathEndHandler& h : _onPathEnd_reached)
    if (h.key == key) {
      h.action = std::move(action);
      return;
    }
  _onPathEnd_reached.push_back({key, std::move(action)});
}

void WanderChaseFlee_MonsterLoco::remove_onPathEnd_reached(const void* key) {
  // Only handlers still waiting are found here; one already moved out by callPathEndHandlers still
  // runs in that round.
  for (size_t i = 0; i < _onPathEnd_reached.size(); ++i)
    if (_onPathEnd_reached[i].key == key) {
      _onPathEnd_reached.erase(_onPathEnd_reached.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void WanderChaseFlee_MonsterLoco::callPathEndHandlers() {
  if (_onPathEnd_reached.empty()) return;
  // Handlers may add or remove handlers while they run: they run over a moved-out list.
  _pathEndCalling.swap(_onPathEnd_reached);
  _onPathEnd_reached.clear();
  // Each handler is called for one path end only, since the list it came from is emptied. One that
  // wants the next end too must add itself again, which is possible from inside its own action.
  for (PathEndHandler& h : _pathEndCalling)
    if (h.action) h.action();
  _pathEndCalling.clear();
}

void WanderChaseFlee_MonsterLoco::Recache_u_recentVars() {
  // This snapshot is what maintain_CurrentPath compares the live orders with.
  _u.prevTime = world().clock().time;
  _u.destin = _destination;
  _u.acceptableDistRange = _acceptableDistRange;
  _u.mode = _mode;
}

// Path planning ---------------------------------------------------------------------------------------------

bool WanderChaseFlee_MonsterLoco::queuePlanPath(PathRequest request, bool narrowBySeeker) {
  auto* nav = world().service<NavSystem>();
  if (!nav) return false;
  if (narrowBySeeker)
    if (engine::navigation::NavSeeker* s = navAgentSeeker()) request = s->narrowed(request);
  // The same path object serves plan after plan, so a caller has to wait until it is done before
  // queuing the next request on it.
  if (!_planPath) _planPath = nav->lendPath();
  nav->queuePath(_planPath, request);
  ++_pathsPlanned;
  return true;
}

engine::Sequence WanderChaseFlee_MonsterLoco::UpdatePaths_crtn() {
  for (;;) {
    const double t = world().clock().time;
    switch (_mode) {
      case LocoNavigateMode::StopPathfinding:
        Recache_u_recentVars();
        break;
      case LocoNavigateMode::wanderAroundPoint:
        Recache_u_recentVars();
        // Run as a sequence of its own so that isMakingPath can see it and the death can stop it
        // through its handle.
        _MakePath_crtn = startSequence(makePath_wanderAroundPoint());
        co_await engine::WaitForSequence{_MakePath_crtn};
        co_await maintain_CurrentPath();
        Recache_u_recentVars();
        break;
      case LocoNavigateMode::StayWithinRange: {
        const bool unchanged = t - _u.prevTime >= _recomputePath_interval && _u.mode == LocoNavigateMode::StayWithinRange &&
                               _acceptableDistRange == _u.acceptableDistRange &&
                               glm::distance(_u.destin, _destination) <= _destination_maxDeviation;
        // Must follow the comparison above, which needs the old snapshot, and precede the
        // planning, so that orders changed while the path is computed show up as a difference
        // afterwards.
        Recache_u_recentVars();
        if (!unchanged) {
          _MakePath_crtn = startSequence(makePath_stayWithinRange());
          co_await engine::WaitForSequence{_MakePath_crtn};
          co_await maintain_CurrentPath();
          Recache_u_recentVars();
        }
        break;
      }
    }
    // Guarantees a pause in each round; the stopped mode has no other wait and would loop forever
    // within one frame.
    co_await engine::NextFrame{};
  }
}

engine::Sequence WanderChaseFlee_MonsterLoco::maintain_CurrentPath() {
  for (;;) {
    // Changed orders end the watch without calling the handlers, because the path was dropped
    // rather than finished. The destination may drift a little: with a deviation of 0.5, a shift
    // of 0.4 keeps the path and 0.6 ends it.
    if (_mode != _u.mode || _acceptableDistRange != _u.acceptableDistRange ||
        glm::distance(_destination, _u.destin) > _destination_maxDeviation)
      co_return;
    NavMover* mover = navAgent();
    if (mover && mover->pathPending()) {
      co_await engine::NextFrame{};
      continue;
    }
    // A missing mover or one without a path counts as arrived, so waiting handlers are called then
    // too.
    if (!mover || !mover->hasPath() || mover->reachedEndOfPath()) {
      callPathEndHandlers();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

engine::Sequence WanderChaseFlee_MonsterLoco::makePath_wanderAroundPoint() {
  engine::Random& random = engine::Random::shared();
  // The pause comes before the goal is chosen, so the goal uses the destination as it stands after
  // the wait.
  co_await engine::WaitSeconds{random.range(_wander_onPathFinishedPause.x, _wander_onPathFinishedPause.y)};
  const int angle = random.range(-180, 180);  // -180 .. 179
  const float dist = random.range(1.0f, std::max(1.0f, _wanderMaxDist));
  const glm::quat turn = glm::angleAxis(glm::radians(static_cast<float>(angle)), glm::vec3(0, 1, 0));
  // The circle lies around the destination, not around the monster. An angle of 90 turns +Z into
  // +X, so a destination of (10, 0, 5) and a distance of 4 give (14, 0, 5). The distance is at
  // least 1, even for a smaller wander limit.
  const glm::vec3 goal = _destination + (turn * glm::vec3(0, 0, 1)) * dist;
  PathRequest request;
  request.start = position();
  request.end = goal;
  request.tagMask = _traversableMasks;
  request.nearestTagMask = _traversableMasks;
  if (queuePlanPath(request, false)) {
    std::shared_ptr<NavPath> path = _planPath;
    while (!path->done()) co_await engine::NextFrame{};
    if (engine::navigation::NavSeeker* s = navAgentSeeker()) s->postProcess(*path);
    if (NavMover* mover = navAgent()) mover->setPath(*path);
  }
  _MakePath_crtn = {};
}

engine::Sequence WanderChaseFlee_MonsterLoco::makePath_stayWithinRange() {
  const float least = _acceptableDistRange.x;
  const float wanted = _acceptableDistRange.y;
  const float greatest = _acceptableDistRange.z;
  PathRequest request;
  request.start = position();
  request.end = _destination;
  request.nearestTagMask = _traversableMasks;
  if (!queuePlanPath(request, false)) {
    _MakePath_crtn = {};
    co_return;
  }
  std::shared_ptr<NavPath> path = _planPath;
  while (!path->done()) co_await engine::NextFrame{};
  NavMover* mover = navAgent();
  if (!path->succeeded()) {
    // The destination cannot be reached: stand rather than flee from it.
    if (mover) mover->clearPath();
    _MakePath_crtn = {};
    co_return;
  }
  if (engine::navigation::NavSeeker* s = navAgentSeeker()) s->postProcess(*path);
  float wholeLength = 0.0f;
  // Measured after post-processing, so the lengths belong to the corners the mover would really
  // walk.
  const float cut = TruncateLength_fromEnd(*path, wanted, wholeLength);
  // With a range of (2, 4, 6), a whole length of 5 means the monster is well placed and stays;
  // exactly 2 still counts as inside, exactly 6 does not.
  if (least <= wholeLength && wholeLength < greatest) {
    const glm::vec3 here = position();
    // Both corners are the monster's own position, which replaces the old path with one that leads
    // nowhere.
    path->corners.assign(2, here);
    if ((mover = navAgent())) mover->setPath(*path);
  } else if (cut != wanted) {
    PathRequest flee;
    flee.start = position();
    flee.end = _destination;
    flee.flee = true;
    // The flight makes up what is missing to the wanted length plus a small margin: wanted 4 and
    // cut 1.5 give 4 - 1.5 + 0.1 = 2.6.
    flee.fleeLength = wanted - cut + kFleeExtra;
    flee.tagMask = _traversableMasks;
    flee.nearestTagMask = _traversableMasks;
    // The request is queued on the same object that the local path points to, so the wait below is
    // for the flight.
    if (queuePlanPath(flee, false)) {
      while (!path->done()) co_await engine::NextFrame{};
      if (engine::navigation::NavSeeker* s = navAgentSeeker()) s->postProcess(*path);
      if ((mover = navAgent())) mover->setPath(*path);
    }
  } else {
    if (mover) mover->setPath(*path);
  }
  _MakePath_crtn = {};
}

// Movement ---------------------------------------------------------------------------------------------------

engine::Sequence WanderChaseFlee_MonsterLoco::Movement_crtn() {
  for (;;) {
    // Independent of the planner, so the monster keeps following its present path while the next
    // one is being computed.
    if (_mode != LocoNavigateMode::StopPathfinding) WalkPath_or_RotateIfStationary();
    co_await engine::NextFrame{};
  }
}

void WanderChaseFlee_MonsterLoco::WalkPath_or_RotateIfStationary() {
  if (_lazyAnim_fwdVelocity) _lazyAnim_fwdVelocity->Enable_shift_towards(witnessed_SpeedPerSec());
  NavMover* mover = navAgent();
  if (!mover) return;
  mover->canMove = false;  // this step moves it, once a frame
  Character_Incapacitations* in = incap();
  const bool stunned = in && in->_incapacit_stunned.isLocked();
  const bool rooted = in && in->_incapacit_rooted.isLocked();
  const glm::vec3 immobil = in ? in->pushVecs_strongImmobil : glm::vec3(0.0f);
  const bool moves = !_ignoreMoveCommands_lock.isLocked();
  // Where it stands and how it faces, unless the mover's own step gives both (it reads them itself).
  glm::vec3 p;
  glm::quat r;
  // One hold is enough to take the other branch; a strong immobilising push counts as a hold too,
  // so the monster does not walk against it.
  if (moves && !stunned && !rooted && immobil == glm::vec3(0.0f)) {
    mover->movementUpdate(static_cast<float>(world().clock().deltaTime), p, r);
    p += _charSpreading_vec;
  } else {
    // Held in place: it stands, so its measured speed falls to zero (it stops walking on the spot
    // and may turn) and it starts from rest when it is let go.
    mover->holdStill();
    p = mover->position();
    r = mover->rotation();
  }
  if (moves) {
    // A stun blocks the usual push but lets the strong ones through; a root blocks them all. A
    // stunned monster can thus still be knocked away, and a rooted one stays put.
    if (in && !stunned && !rooted) p += in->pushVec_usual;
    if (in && !rooted) p += in->pushVec_strong + immobil;
    ClampToNavMesh(p, engine::navigation::kAnyGraph, engine::navigation::kAnyTag);
  }
  // Facing the destination is left to this step only while standing; once it walks, the rotation
  // from the mover's own step is kept.
  if (!_ignoreRotateCommands_lock.isLocked() && _mode == LocoNavigateMode::StayWithinRange &&
      witnessed_SpeedPerSec() == 0.0f)
    Get_LookRotation(r, _destination, mover->rotationSpeed);
  mover->finalizeMovement(p, r);
}

void WanderChaseFlee_MonsterLoco::Get_LookRotation(glm::quat& nextRot, glm::vec3 faceTowards, float rotSpeed) const {
  NavMover* mover = navAgent();
  if (!mover) return;
  glm::vec3 fwd = mover->rotation() * glm::vec3(0, 0, 1);
  glm::vec3 dir = faceTowards - mover->position();
  fwd.y = 0.0f;
  dir.y = 0.0f;
  const float lf = glm::length(fwd), ld = glm::length(dir);
  // Too short to give a direction, for instance when the destination is straight above; nextRot
  // then keeps the caller's value.
  if (lf < 1e-6f || ld < 1e-6f) return;
  fwd /= lf;
  dir /= ld;
  // The sign picks the shorter way round: facing (0, 0, 1) with the target along (1, 0, 0) gives
  // 1, a positive turn about Y.
  const float crossY = fwd.z * dir.x - fwd.x * dir.z;  // (fwd x dir).y
  const float side = crossY > 0.0f ? 1.0f : (crossY < 0.0f ? -1.0f : 0.0f);
  // Rounding can push the dot product just past 1, where acos gives no number, hence the clamp.
  const float angle = glm::degrees(std::acos(std::clamp(glm::dot(fwd, dir), -1.0f, 1.0f)));
  // The speed is in degrees per second and the angle caps the step, so it does not overshoot: at
  // 360 and a 0.05 s frame the step is up to 18 degrees, but only 10 if 10 remain.
  const float step = std::min(angle, rotSpeed * static_cast<float>(world().clock().deltaTime));
  nextRot = glm::angleAxis(glm::radians(side * step), glm::vec3(0, 1, 0)) * gameObject().transform().rotation();
}

// Death ---------------------------------------------------------------------------------------------------------

void WanderChaseFlee_MonsterLoco::On_will_die_soon() {
  Character* owner = OWNER_character();
  // The owner must already be marked as dying; otherwise nothing is stopped and the monster
  // carries on.
  if (!owner || !owner->is_will_die()) {
    engine::log::error(
        "OnWillDie_soon called for WanderChaseFlee_MonsterLoco,  but OwnerCHaracter.is_will_die==false  " +
        std::string(owner ? owner->gameObject().name() : gameObject().name()));
    return;
  }
  stopHandle(*this, _movement_crtn);
  stopHandle(*this, _updatePaths_crtn);
  // Path making is a sequence of its own, so it is stopped through its own handle and cannot put a
  // new path on the mover during the death.
  stopHandle(*this, _MakePath_crtn);
  startSequence(Die());
}

engine::Sequence WanderChaseFlee_MonsterLoco::Die() {
  Character* owner = OWNER_character();
  if (owner && !_deathSound.empty()) {
    if (auto* sounds = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_deathSound)) {
      if (engine::audio::AudioSource* voice = owner->talking_audioSource()) {
        voice->setClip(sounds->GetRandomClip());
        AudioMisc::setSourcesPitch_viaVariation(PitchVariation::variate_20_percent_up_down, *voice);
        voice->play();
      }
    }
  }
  setAnimBool(kIsDead, true);
  setAnimBool(kMovingOrIdle, false);
  co_await engine::WaitSeconds{kDeathCryWait1};
  co_await engine::WaitSeconds{kDeathCryWait2};
  // Looked up again because the owner may have gone during the waits.
  owner = OWNER_character();
  if (Dissolver* d = owner ? owner->dissolveScript() : nullptr) d->Hide(kDissolveSec, false);
  co_await engine::WaitSeconds{kDissolveSec};
  // Set last, after the dissolve time has passed even if there was no dissolver, since the death
  // cleanup waits for this before destroying the monster.
  ready_for_finishDeath = true;
}

}  // namespace hw
