// MonsterLocomotion: the movement base of every monster (WanderChaseFlee_MonsterLoco derives from
// it). It delivers a freshly spawned monster out of its spawn area: the monster walks toward the
// nearest border edge of the spawner that created it until a walkable path joins it to the knight
// over knight ground (tag 1), and is then marked reachable by the player, once and for good. The
// matrix brain starts deciding only then. Without a creator spawner or without edges the walk ends
// at once and the monster is never marked reachable.
//
// Delivery: traversable tags 0, 1 and 2 while walking to the edge, knight ground alone afterwards.
// The reachable poll (every 0.1 s of game time, on the first navigation graph) runs on its own and
// may still set the flag after the walk ended. While paused the walk neither moves nor ends.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "game/combat/Locomotion_NavChar.h"

namespace hw {

class LazyAnimatorParmSetter;
class MonsterCharacter;

class MonsterLocomotion : public Locomotion_NavChar {
 public:
  using OnEntered = engine::SmallFunction<void()>;
  static constexpr float kReachablePollSec = 0.1f;

  MonsterLocomotion();
  ~MonsterLocomotion() override;

  MonsterCharacter* OWNER_asMonster() const;
  bool reachableByPlayer() const { return _reachableByPlayer; }
  void set_reachableByPlayer(bool reachable) { _reachableByPlayer = reachable; }

  /// Starts the delivery as a sequence on this component.
  void SpawnDeliver_toMainPathMesh_toPlayer(OnEntered onDelivered);
  /// The delivery: walk to the spawner's edge with all tags, then knight ground only.
  virtual engine::Sequence enterPlayerReachable_navRegion(OnEntered onEntered);
  virtual engine::Sequence tryReach_MonsterSpawnerEdge();
  /// The point of the creator spawner's edges nearest to the chest (the first edge wins a tie);
  /// false without a creator spawner or edges.
  bool getClosestPoint_onSpawnerEdges(glm::vec3& closestPoint) const;
  /// Polls the graph every 0.1 s until the monster is reachable.
  engine::Sequence isReachableByPlayer();
  /// One manual step: the mover's next position snapped onto the graph.
  void move_toWantedPos_andClamp();
  /// Updates the reachable flag from the graph once (what the poll does each pass).
  bool pollReachable_once();

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

  engine::Handle<MonsterCharacter> _OWNER_asMonster;
  bool _reachableByPlayer = false;
  std::shared_ptr<LazyAnimatorParmSetter> _lazyAnim_fwdVelocity;
  std::shared_ptr<engine::navigation::NavPath> _edgePath;
  engine::SequenceHandle _reachablePoll_crtn;
};

}  // namespace hw
