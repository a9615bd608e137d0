// CharacterSpawner and CharacterSpawnBehavior: the shared bases of monster and villager spawning.
//
// A CharacterSpawner collects the spawner links among its object and its active descendants on its
// first frame (hierarchy order; links added later are not seen), then runs OnStart and joins Core's
// usual group with OnUpdate. A CharacterSpawnBehavior sits on each spawnable character: it begins
// the character's entry once and runs the waiting completion callbacks when the subclass reports
// the entry complete.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/spawning/SpawnType.h"
#include "game/monsters/spawning/SpawnerLink.h"

namespace engine::animation {
class Animator;
}
namespace engine::navigation {
class NavMover;
}

namespace hw {

class Character;

class CharacterSpawner : public Monobehoover {
 public:
  /// The links in hierarchy order (absent entries skipped by callers).
  const std::vector<engine::Handle<SpawnerLink>>& spawnerLinks() const { return _spawnerLinks; }
  /// Moves the available link at `ix` to the used list; when none is left available, all used links
  /// become available again. Returns the moved link (null for an index out of range).
  SpawnerLink* MonsterLink_PutIntoUsed(int ix);

 protected:
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  /// Keeps room for every link under the spawner (made with the scene, at its load), so the lists
  /// filled at the first update take no storage then.
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

  std::vector<engine::Handle<SpawnerLink>> _spawnerLinks;
  std::vector<engine::Handle<SpawnerLink>> _availableSpawnerLinks;
  std::vector<engine::Handle<SpawnerLink>> _usedSpawnerLinks;

 private:
  void OnUpdate_relay() { OnUpdate(); }
  bool _updateRegistered = false;
};

class CharacterSpawnBehavior : public Monobehoover {
 public:
  /// Acts once: records the callback, lets the mover move by itself and calls OnBeginSpawning. A
  /// later call while spawning has started does nothing (its callback is dropped).
  void BeginSpawning(const Callback0& onComplete);
  bool spawningStarted() const { return _spawningStarted; }
  bool spawnCompleted() const { return _spawnCompleted; }
  /// Adds a completion callback once (an equal one added earlier is removed first).
  void subscribe_OnSpawningCompleted(const Callback0& callback) {
    _OnSpawningCompleted.remove(callback);
    _OnSpawningCompleted.add(callback);
  }
  /// Stores the value and runs (and forgets) the waiting callbacks.
  void spawnCompleted(bool completed);
  SpawnType spawnType_mask() const { return _spawnType_mask; }
  /// The template's owner, else the character on the same object.
  Character* owner() const;
  engine::navigation::NavMover* navMover() const;

  void describeFields(engine::FieldVisitor& v) override;

  // Editor data ------------------------------------------------------------------------------
  engine::Handle<engine::animation::Animator> _animator;
  engine::Handle<engine::navigation::NavMover> _navMeshAgent;
  engine::Handle<Character> _OWNER_character;
  SpawnType _spawnType_mask = SpawnType::InstantSpawnInZone;

 protected:
  virtual void OnBeginSpawning() = 0;
  /// An owner left unset in the template is the character on the same object.
  void Awake_callback() override;
  void setMoverCanMove(bool canMove) const;

 private:
  bool _spawningStarted = false;
  bool _spawnCompleted = false;
  ZeroArgFunctionPointer _OnSpawningCompleted;
};

}  // namespace hw
