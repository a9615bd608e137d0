/*
 * Moves a character along navigation paths, pushes it away from neighbours and runs its dashes.
 * The frame step refreshes the mover's speed limit and the spreading vector from the list that the
 * trigger bodies fill. A dash starts in Dash_to_Character, which computes, shortens and hands over
 * a path; DashTo_TravelNavPath then advances it once a frame until CompleteDashTo clears the state
 * and tells the callback. The dash fields are valid together only while _isDashing is set, and the
 * path object is shared with the mover.
 */
#include "game/combat/Locomotion_NavChar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/Loco_spread_fromChars.h"

namespace hw {

using engine::navigation::kAnyGraph;
using engine::navigation::kAnyTag;
using engine::navigation::NavMover;
using engine::navigation::NavPath;
using engine::navigation::NavSystem;

namespace {
constexpr float kSafeLength = 1e-5f;  // below this a vector counts as zero when normalising
constexpr float kDashTurnDegreesPerSec = 400;
constexpr float kDashNearEnd_m = 1;
}  // namespace

Locomotion_NavChar::Locomotion_NavChar() = default;
Locomotion_NavChar::~Locomotion_NavChar() = default;

void Locomotion_NavChar::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_OWNER", _OWNER);
  engine::field(v, "_incap", _incap);
  engine::field(v, "_animator", _animator);
  engine::field(v, "_navAgent", _navAgent);
  engine::field(v, "_navAgentSeeker", _navAgentSeeker);
  engine::fieldInRange(v, "_nav_radius", _nav_radius, 0.0f, 100.0f);  // metres
  engine::field(v, "_moveAccel", _moveAccel);
  engine::field(v, "_moveDecel", _moveDecel);
}

Character* Locomotion_NavChar::OWNER_character() const { return _OWNER.get(); }
Character_Incapacitations* Locomotion_NavChar::incap() const { return _incap.get(); }
engine::animation::Animator* Locomotion_NavChar::animator() const { return _animator.get(); }
NavMover* Locomotion_NavChar::navAgent() const { return _navAgent.get(); }
engine::navigation::NavSeeker* Locomotion_NavChar::navAgentSeeker() const { return _navAgentSeeker.get(); }
Character* Locomotion_NavChar::dashTarget() const { return _Dash_recentTarg.get(); }

void Locomotion_NavChar::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  if (NavMover* m = navAgent()) m->autoRepath = false;
}

void Locomotion_NavChar::Update_callback() {
  maintain_NavSpeed_as_StatsDescribe();
  NavMover* m = navAgent();
  _speed_perSec = m ? glm::length(m->velocity()) : 0;
  updateSpreadingVec();
}

void Locomotion_NavChar::maintain_NavSpeed_as_StatsDescribe() {
  NavMover* m = navAgent();
  Character* owner = OWNER_character();
  if (!m || !owner) return;
  // A usable stat of 1.5 gives a limit of 6. This is written again on each frame step, which is
  // why a dash has to set its own speed in each of its steps.
  m->maxSpeed = 4 * owner->character_stats().currStat_toUsableValue(StatName::movement_speed);
}

// Spreading ----------------------------------------------------------------------------------------

void Locomotion_NavChar::StoreNearbyBody(engine::Handle<Loco_spread_fromChars> body) { _nearbyBodies.push_back(body); }

// The list may hold the same body several times, one entry per contact, so one exit removes one
// entry and the body stays near while other contacts last. A body that is not listed is ignored.
void Locomotion_NavChar::ForgetNearbyBody(engine::Handle<Loco_spread_fromChars> body) {
  auto it = std::find(_nearbyBodies.begin(), _nearbyBodies.end(), body);
  if (it != _nearbyBodies.end()) _nearbyBodies.erase(it);
}

void Locomotion_NavChar::updateSpreadingVec() {
  _charSpreading_vec = glm::vec3(0);
  if (_nearbyBodies.empty()) return;
  const glm::vec3 here = transform().position();
  glm::vec3 sum(0);
  // The index advances only past live entries: erasing an empty or dead handle moves the next one
  // into slot i, and stepping on would skip it.
  for (size_t i = 0; i < _nearbyBodies.size();) {
    Loco_spread_fromChars* body = _nearbyBodies[i].get();
    if (!body) {
      _nearbyBodies.erase(_nearbyBodies.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const glm::vec3 away = here - body->transf_of_Loco().position();
    const float len = glm::length(away);
    // Each push has length 1 whatever the distance, so a body 5 m away counts as much as one 1 m
    // away. A body at this very position gives no direction and is left out, which also avoids a
    // division by zero.
    if (len > kSafeLength) sum += away / len;
    ++i;
  }
  const float len = glm::length(sum);
  // Pushes that cancel out, such as from two bodies on opposite sides, leave the vector at zero.
  // Otherwise its length equals the frame time: 0.02 for a 20 ms frame, however many bodies are
  // near.
  if (len > kSafeLength) _charSpreading_vec = sum / len * static_cast<float>(world().clock().deltaTime);
}

// Death --------------------------------------------------------------------------------------------

void Locomotion_NavChar::OnWillDie_soon() {
  _isDashing = false;
  _Dash_recentTarg.reset();
  _dash_path.reset();
  _onCompleted_DashTo = {};
  _dashTo_speed = 0;
  // Comes last, so the subclass starts its death movement with no dash state left.
  On_will_die_soon();
}

// Dash ---------------------------------------------------------------------------------------------

void Locomotion_NavChar::Dash_to_Character(Character& target, DashCompleted onCompleted_dashToThis,
                                           int32_t navWalkableTags_mask, float endReachedDist, float speed) {
  // The old dash must be ended before the fields below are overwritten, or its callback would be
  // lost and never told.
  if (_isDashing) CompleteDashTo();
  _isDashing = true;
  _Dash_recentTarg = &target;
  _onCompleted_DashTo = std::move(onCompleted_dashToThis);
  _dashTo_speed = speed;

  engine::navigation::PathRequest request;
  request.start = transform().position();
  NavMover* targetMover = target.navAgentComponent();
  request.end = targetMover ? targetMover->position() : target.transform().position();
  request.nearestTagMask = navWalkableTags_mask;
  request.tagMask = navWalkableTags_mask;

  NavSystem* nav = world().service<NavSystem>();
  if (!nav) {
    // A failed path stands in for the missing service, so the steps below can use _dash_path
    // without a null check and report the error in the same way.
    _dash_path = std::make_shared<NavPath>();
    _dash_path->request = request;
    _dash_path->state = NavPath::State::Failed;
    _dash_path->error = "no NavSystem";
  } else {
    _dash_path = nav->computePath(request);  // at once: the call returns with the path computed
  }
  // Post-processing may move the corners, so it runs before the cut, which has to be measured
  // along the final path.
  if (engine::navigation::NavSeeker* seeker = navAgentSeeker()) seeker->postProcess(*_dash_path);
  if (_dash_path->succeeded()) {
    float entire = 0;
    TruncateLength_fromEnd(*_dash_path, endReachedDist, entire);
  } else {
    engine::log::warning("Locomotion_NavChar::Dash_to_Character on \"" + std::string(gameObject().name()) +
                         "\": no path to the target (" + _dash_path->error + "); the dash ends at its first step");
  }
  if (NavMover* m = navAgent()) m->setPath(_dash_path);
}

// Needs a mover: the caller has already checked it. With the target gone or about to die the
// current rotation is kept; otherwise the limit of 360 degrees covers any turn in one call.
glm::quat Locomotion_NavChar::turnTowardDashTarget() const {
  NavMover* m = navAgent();
  Character* target = _Dash_recentTarg.get();
  if (!target || target->is_will_die()) return m->rotation();
  NavMover* targetMover = target->navAgentComponent();
  const glm::vec3 targetPos = targetMover ? targetMover->position() : target->transform().position();
  return m->simulateRotationTowards(targetPos - m->position(), 360);
}

void Locomotion_NavChar::DashTo_TravelNavPath() {
  NavMover* m = navAgent();
  if (!_isDashing || !m) return;
  if (!m->hasPath() && !m->pathPending()) {  // the path could not be computed, or was taken away
    CompleteDashTo();
    return;
  }
  const float dt = static_cast<float>(world().clock().deltaTime);
  // Replaces the stat-based limit that the frame step writes, so that movementUpdate travels at
  // dash speed.
  m->maxSpeed = _dashTo_speed;
  m->canMove = false;  // this step moves it, once a frame
  glm::vec3 nextPos;
  glm::quat nextRot;
  if (m->remainingDistance() > kDashNearEnd_m) {
    m->movementUpdate(dt, nextPos, nextRot);
    // The turn limit scales with the frame time: a 20 ms frame allows 8 degrees toward the next
    // steering point.
    nextRot = m->simulateRotationTowards(m->steeringTarget() - m->position(), kDashTurnDegreesPerSec * dt);
  } else {
    const glm::vec3 from = m->position();
    const glm::vec3 to = m->steeringTarget();
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    const float maxStep = _dashTo_speed * dt;
    // Near the end the step is a straight line capped at speed times frame time, and it lands
    // exactly on the point instead of passing it. At speed 10 and 20 ms the cap is 0.2 m. The
    // tiny-length test keeps the division from running on zero.
    nextPos = len <= maxStep || len <= kSafeLength ? to : from + d / len * maxStep;
    nextRot = turnTowardDashTarget();
  }
  // The step is clamped with the mask the path was searched with, so it cannot be snapped onto
  // ground the dash may not use.
  const int32_t tags = _dash_path && _dash_path->request.tagMask != kAnyTag ? _dash_path->request.tagMask : kAnyTag;
  ClampToNavMesh(nextPos, kAnyGraph, tags);
  m->finalizeMovement(nextPos, nextRot);
  // Checked after the move is finalised, so the callback runs with the character already at its
  // last position.
  if (m->reachedEndOfPath()) CompleteDashTo();
}

void Locomotion_NavChar::CompleteDashTo() {
  // Callback and target are taken out and the state is cleared before the call, so a callback may
  // start a new dash without having it wiped afterwards. The target passed on is null when it no
  // longer exists.
  DashCompleted callback = std::move(_onCompleted_DashTo);
  Character* target = _Dash_recentTarg.get();
  _Dash_recentTarg.reset();
  _isDashing = false;
  _onCompleted_DashTo = {};
  _dashTo_speed = 0;
  if (callback) callback(OWNER_character(), target);
}

float Locomotion_NavChar::TruncateLength_fromEnd(std::vector<glm::vec3>& corners, float desiredCutLen_m,
                                                 float& entirePathLength) {
  entirePathLength = 0;
  if (corners.size() < 2) return 0;
  const float cut = std::max(0.0f, desiredCutLen_m);
  float whole = 0;
  for (size_t k = 1; k < corners.size(); ++k) whole += glm::distance(corners[k - 1], corners[k]);
  entirePathLength = whole;
  float a = 0;
  // Walks back from the end, with a as the length already removed. With segments of 3 and 2 and a
  // cut of 2.5, the last corner is dropped (a = 2), then the new last corner moves 0.5 / 3 of the
  // way back, leaving 2.5 of the original 5.
  for (size_t i = corners.size() - 1; i >= 1; --i) {
    const float d = glm::distance(corners[i - 1], corners[i]);
    const float b = a + d;
    if (b > cut) {
      // Here a <= cut < a + d, so d is above zero and the mix factor lies from 0 up to, but not
      // including, 1.
      corners[i] = glm::mix(corners[i], corners[i - 1], (cut - a) / d);
      return cut;
    }
    // The last two points are kept so that the list still forms a path; the whole length is
    // returned although the corners have not moved.
    if (corners.size() == 2) return b;
    corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
    a = b;
  }
  return a;
}

// Queries ------------------------------------------------------------------------------------------

bool Locomotion_NavChar::will_Destination_touch_Coord(glm::vec3 placeToGo, float touching_ifDist) const {
  // The radius widens the reach: a destination 3 m from the place, with a radius of 1, touches at
  // 2 m. A pending path is tested before hasPath, so a mover still waiting for its first path
  // counts as heading there.
  NavMover* m = navAgent();
  if (!m) return false;
  if (m->pathPending()) return true;
  if (!m->hasPath()) return false;
  // The destination the mover was given, not the end of its path: a path toward a place off the
  // walkable ground ends short of it, and would never count as heading there.
  return glm::distance(m->destination, placeToGo) - _nav_radius <= touching_ifDist;
}

void Locomotion_NavChar::ClampToNavMesh(glm::vec3& wanted_nextAi_pos, int32_t graphMask, int32_t tagMask) {
  NavSystem* nav = world().service<NavSystem>();
  if (!nav || !nav->hasActiveGraph()) return;
  // The node found last time goes in as the hint and is replaced by the new one, so successive
  // calls search from near the character's latest place.
  const engine::navigation::NearestPoint n = nav->nearest(wanted_nextAi_pos, graphMask, tagMask, _nearest_pathfindNode);
  _nearest_pathfindNode = n.node;
  wanted_nextAi_pos = n.point;
}

}  // namespace hw
