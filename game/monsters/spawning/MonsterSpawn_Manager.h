// MonsterSpawn_Manager: the scene's single owner of the spawn-area graph. At the start of a run
// (and after each in-place restart) it fills every beginner area, then the areas found around it
// at depths 0..`_neighborDepth`; when the knight first enters an area it fills the areas
// `_neighborDepth` + 1 steps away and releases the entered area's held-back monsters, engaged.
// While the first-run tutorial is pending or showing it fills nothing and releases nothing.
//
// Rules: areas are collected from the manager's object and its active descendants in hierarchy
// order; an area already decided in a run is never decided again; the re-initialisation waits,
// one frame at a time, for the knight to exist and complete its initialisation.
#pragma once

#include <vector>

#include "engine/core/sequence.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"

namespace hw {

class MonsterSpawner;

class MonsterSpawn_Manager : public Monobehoover {
 public:
  static MonsterSpawn_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void OnSceneRestart();
  void MonsterSpawnerEntered(MonsterSpawner* enteredMonsterSpawner);
  bool isLocked() const { return _monsterSpawnEntered_lock.isLocked(); }
  void LockAllUnvisited(LockOwner whoLocked);
  void UnlockAllUnvisited(LockOwner whoLocked);
  int monsterSpawner_ix(const MonsterSpawner* spawner) const;
  bool isReInitRunning() const;
  const std::vector<engine::Handle<MonsterSpawner>>& monsterSpawners() const { return _monsterSpawners; }
  bool isUnvisited(const MonsterSpawner* spawner) const;

  void describeFields(engine::FieldVisitor& v) override;

  int _neighborDepth = 1;  ///< 0..kMaxNeighborDepth (32)

 protected:
  /// Keeps room for every spawner under it (made with the scene, at its load) in its lists, and
  /// makes the storage of the monsters they can decide.
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence ReInit_crtn(engine::Handle<MonsterSpawn_Manager> self);
  static void prepareMonsters_on_mSpawn(MonsterSpawner& mSpawn);
  void prepareMonsters_on_neighbors(MonsterSpawner& entered, int dontNotify_untilDepth);
  /// Room in the neighbour walk's lists for every spawner (neither list holds one twice).
  void keepNeighborWalkRoom();
  /// Makes the storage of the most monsters the areas under it can decide (see addMostMonsters).
  void prepareMonsterStorage();
  static bool tutorialHoldsSpawning();

  static inline engine::Handle<MonsterSpawn_Manager> _instance;
  std::vector<engine::Handle<MonsterSpawner>> _monsterSpawners;
  std::vector<engine::Handle<MonsterSpawner>> _unvisited;
  // The restart's walk over the unvisited areas runs over a copy (deciding an area may change the
  // list), kept with its room between restarts.
  std::vector<engine::Handle<MonsterSpawner>> _unvisitedWalk;
  // The neighbour walk's found and excluded spawners, kept with their room between walks.
  std::vector<MonsterSpawner*> _neighborsFound;
  std::vector<MonsterSpawner*> _neighborsExcept;
  PermissionsLock _monsterSpawnEntered_lock;
  engine::SequenceHandle _reInit_crtn;
  bool _restartRegistered = false;
};

}  // namespace hw
