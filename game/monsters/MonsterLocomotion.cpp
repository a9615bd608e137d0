/*
 * Walks a newly spawned monster toward its spawner's nearest edge while a second sequence keeps
 * asking the navigation graph whether the knight can be reached. The delivery sets the seeker's
 * tags around tryReach_MonsterSpawnerEdge, which picks the edge point, borrows a path from the
 * NavSystem and then steps the mover by hand each frame. The two sequences meet in
 * _reachableByPlayer: the poll sets it, the walk reads it and stops. The borrowed path and the
 * animator parameter setter are held until OnDestroy_callback hands them back.
 */
#include "game/monsters/MonsterLocomotion.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Core.h"
#include "game/monsters/I_MonsterSpawnerEdges.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/LazyAnimatorParmSetter.h"

namespace hw {

using engine::navigation::NavMover;
using engine::navigation::NavSystem;

namespace {
constexpr const char* kForwardVelocity = "forward velocity";
constexpr float kFwdVelocityDown = 6.0f;
constexpr float kFwdVelocityUp = 5.0f;

/// The graph mask of the first graph of the scene (0 when there is none).
int32_t firstGraphMask(const NavSystem& nav) {
  // The lowest filled index wins: with slot 0 empty and slot 1 filled, the mask is 1 << 1 = 2.
  for (int i = 0; i < nav.graphCount(); ++i)
    if (nav.graph(i)) return int32_t(1) << i;
  return 0;
}
}  // namespace

MonsterLocomotion::MonsterLocomotion() = default;
MonsterLocomotion::~MonsterLocomotion() = default;

MonsterCharacter* MonsterLocomotion::OWNER_asMonster() const { return _OWNER_asMonster.get(); }

void MonsterLocomotion::Awake_callback() {
  Locomotion_NavChar::Awake_callback();
  // An owner that is not a MonsterCharacter leaves this null; the edge search then finds no
  // spawner and the delivery walk ends at once.
  _OWNER_asMonster = dynamic_cast<MonsterCharacter*>(OWNER_character());
  if (engine::animation::Animator* a = animator())
    _lazyAnim_fwdVelocity =
        LazyAnimatorParmSetter::getExisting_or_MakeNew(this, kForwardVelocity, 0, a, kFwdVelocityDown, kFwdVelocityUp);
}

void MonsterLocomotion::OnDestroy_callback() {
  if (_lazyAnim_fwdVelocity) LazyAnimatorParmSetter::dispose(_lazyAnim_fwdVelocity);
  _lazyAnim_fwdVelocity.reset();
  // The path is on loan from the NavSystem, so it goes back there; without the service the shared
  // pointer just goes with this component.
  if (_edgePath)
    if (auto* nav = world().service<NavSystem>()) nav->giveBackPath(std::move(_edgePath));
  Locomotion_NavChar::OnDestroy_callback();
}

void MonsterLocomotion::SpawnDeliver_toMainPathMesh_toPlayer(OnEntered onDelivered) {
  startSequence(enterPlayerReachable_navRegion(std::move(onDelivered)));
}

engine::Sequence MonsterLocomotion::enterPlayerReachable_navRegion(OnEntered onEntered) {
  if (NavMover* m = navAgent()) m->canMove = true;
  if (engine::navigation::NavSeeker* s = navAgentSeeker())
    s->traversableTags = NavTagMasks::LockedMonsterSpawner | NavTagMasks::monsterWalkable | NavTagMasks::playerWalkable;
  co_await tryReach_MonsterSpawnerEdge();
  // Runs however the walk ended, even when there was no edge to walk to, so the wider spawn-area
  // tags do not outlast the delivery.
  if (engine::navigation::NavSeeker* s = navAgentSeeker()) s->traversableTags = NavTagMasks::playerWalkable;
  if (onEntered) onEntered();
}

bool MonsterLocomotion::getClosestPoint_onSpawnerEdges(glm::vec3& closestPoint) const {
  closestPoint = glm::vec3(0.0f);
  MonsterCharacter* monster = OWNER_asMonster();
  auto* spawner = monster ? dynamic_cast<I_MonsterSpawnerEdges*>(monster->creatorSpawner()) : nullptr;
  if (!spawner) return false;
  const int n = spawner->borderEdgeCount();
  if (n <= 0) return false;
  engine::Transform* chest = monster->chestBone_Transf();
  const glm::vec3 ref = chest ? chest->position() : monster->transform().position();
  float best = 0.0f;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = spawner->nearestPoint_onBorderEdge(i, ref);
    const glm::vec3 d = p - ref;
    const float d2 = glm::dot(d, d);
    // Squared lengths sort like lengths, so no root is needed. The first pass seeds best; squared
    // distances of 9, 4 and 4 keep the second edge, because an equal value does not replace it.
    if (i == 0 || d2 < best) {
      best = d2;
      closestPoint = p;
    }
  }
  return true;
}

engine::Sequence MonsterLocomotion::tryReach_MonsterSpawnerEdge() {
  glm::vec3 edgePoint(0.0f);
  // Leaving here also skips the reachable poll, which is started only after the edge path has been
  // computed.
  if (!getClosestPoint_onSpawnerEdges(edgePoint)) co_return;
  NavMover* mover = navAgent();
  auto* nav = world().service<NavSystem>();
  if (!mover || !nav) co_return;
  mover->canMove = false;
  engine::navigation::PathRequest request;
  request.start = mover->position();
  request.end = edgePoint;
  if (!_edgePath) _edgePath = nav->lendPath();
  nav->queuePath(_edgePath, request);
  {
    // The local pointer holds the path object through the frames of waiting, whatever happens to
    // the member meanwhile.
    std::shared_ptr<engine::navigation::NavPath> path = _edgePath;
    while (!path->done()) co_await engine::NextFrame{};
    if (engine::navigation::NavSeeker* s = navAgentSeeker()) s->postProcess(*path);
    // The mover is fetched again after each wait, as it may have gone in the meantime.
    if ((mover = navAgent())) mover->setPath(*path);
  }
  // The handle keeps a repeated delivery from starting a second poll beside the first.
  if (!_reachablePoll_crtn) _reachablePoll_crtn = startSequence(isReachableByPlayer());
  for (;;) {
    mover = navAgent();
    if (_reachableByPlayer || !mover || !mover->hasPath() || mover->reachedEndOfPath()) break;
    while (Core::isPaused()) co_await engine::NextFrame{};
    if (_lazyAnim_fwdVelocity) _lazyAnim_fwdVelocity->Enable_shift_towards(witnessed_SpeedPerSec());
    move_toWantedPos_andClamp();
    co_await engine::NextFrame{};
  }
}

bool MonsterLocomotion::pollReachable_once() {
  auto* nav = world().service<NavSystem>();
  NavMover* mover = navAgent();
  PlayerCharacter* knight = PlayerCharacter::instance();
  NavMover* knightMover = knight ? knight->navAgentComponent() : nullptr;
  // With a piece missing the question cannot be answered, so the previous answer stands instead of
  // turning false.
  if (!nav || !mover || !knightMover) return _reachableByPlayer;
  const int32_t graphs = firstGraphMask(*nav);
  if (graphs == 0) return _reachableByPlayer;
  const auto a = nav->nearest(mover->position(), graphs, engine::navigation::kAnyTag, _nearest_pathfindNode);
  const auto b = nav->nearest(knightMover->position(), graphs, NavTagMasks::playerWalkable);
  _reachableByPlayer = a.found() && b.found() && nav->isPathPossible(a.node, b.node, NavTagMasks::playerWalkable);
  return _reachableByPlayer;
}

engine::Sequence MonsterLocomotion::isReachableByPlayer() {
  for (;;) {
    // The first check runs without delay; the wait comes only after a negative answer.
    if (pollReachable_once()) co_return;
    co_await engine::WaitSeconds{kReachablePollSec};
  }
}

void MonsterLocomotion::move_toWantedPos_andClamp() {
  NavMover* mover = navAgent();
  if (!mover) return;
  // The mover must not advance by itself as well, or the monster would move twice in a frame. The
  // clamp sits between computing the step and committing it, so the committed position is the one
  // on the mesh.
  mover->canMove = false;
  glm::vec3 next = mover->position();
  glm::quat nextRot = mover->rotation();
  mover->movementUpdate(static_cast<float>(world().clock().deltaTime), next, nextRot);
  ClampToNavMesh(next, engine::navigation::kAnyGraph, engine::navigation::kAnyTag);
  mover->finalizeMovement(next, nextRot);
}

}  // namespace hw
