/*
 * Keeps a spawner's links in rotation and runs the one-time entry of a spawnable character. The
 * spawner fills its lists at the first update, and from then on the available and used lists
 * together hold each link once. On the character's side, BeginSpawning stores the callback and
 * passes control to the subclass's OnBeginSpawning. The subclass answers through spawnCompleted,
 * at once or in a later frame, and that releases the callbacks.
 */
#include "game/monsters/spawning/CharacterSpawner.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mover.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/monsters/spawning/ComponentsUnder.h"

namespace hw {

// CharacterSpawner ---------------------------------------------------------------------------

void CharacterSpawner::Awake_callback() {
  size_t links = 0;
  // Inactive links are counted too, since they may be active by the first update, when only active
  // ones are collected.
  forEachComponentUnder<SpawnerLink>(gameObject(), true, [&links](SpawnerLink*) { ++links; });
  _spawnerLinks.reserve(links);
  _availableSpawnerLinks.reserve(links);
  _usedSpawnerLinks.reserve(links);
}

void CharacterSpawner::Start_FirstUpdate() {
  _spawnerLinks.clear();
  forEachComponentUnder<SpawnerLink>(gameObject(), false, [this](SpawnerLink* link) { _spawnerLinks.emplace_back(link); });
  _availableSpawnerLinks.assign(_spawnerLinks.begin(), _spawnerLinks.end());
  _usedSpawnerLinks.clear();
  OnStart();
  // OnStart has run by now, so a subclass can prepare there what its OnUpdate uses. The flag keeps
  // the registration single and tells OnDestroy_callback whether there is one to remove.
  if (!_updateRegistered) {
    Core::registerForUpdate(Callback0(this, &CharacterSpawner::OnUpdate_relay));
    _updateRegistered = true;
  }
}

void CharacterSpawner::OnDestroy_callback() {
  if (_updateRegistered) Core::unregisterForUpdate(Callback0(this, &CharacterSpawner::OnUpdate_relay));
  _updateRegistered = false;
}

SpawnerLink* CharacterSpawner::MonsterLink_PutIntoUsed(int ix) {
  if (ix < 0 || ix >= static_cast<int>(_availableSpawnerLinks.size())) return nullptr;
  // The handle is copied out first, because the erase shifts the later links down into this slot.
  const engine::Handle<SpawnerLink> moved = _availableSpawnerLinks[static_cast<size_t>(ix)];
  _availableSpawnerLinks.erase(_availableSpawnerLinks.begin() + ix);
  _usedSpawnerLinks.push_back(moved);
  // With links A, B and C, taking index 1, then 0, then 0 uses B, A and C; the last take refills
  // the available list in that order, B, A, C. A lone link is therefore available again at once.
  if (_availableSpawnerLinks.empty()) {
    _availableSpawnerLinks = _usedSpawnerLinks;
    _usedSpawnerLinks.clear();
  }
  return moved.get();
}

// CharacterSpawnBehavior ---------------------------------------------------------------------

void CharacterSpawnBehavior::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_animator", _animator);
  engine::field(v, "_navMeshAgent", _navMeshAgent);
  engine::field(v, "_OWNER_character", _OWNER_character);
  // A set of flags, authored as their sum (a number).
  int32_t mask = static_cast<int32_t>(_spawnType_mask);
  // The visitor may write to the local number as well as read it, so it is copied back afterwards;
  // otherwise a loaded mask would be lost.
  engine::field(v, "_spawnType_mask", mask);
  _spawnType_mask = static_cast<SpawnType>(mask);
}

engine::navigation::NavMover* CharacterSpawnBehavior::navMover() const { return _navMeshAgent.get(); }

Character* CharacterSpawnBehavior::owner() const {
  if (Character* c = _OWNER_character.get()) return c;
  return gameObject().getComponent<Character>();
}

void CharacterSpawnBehavior::Awake_callback() {
  if (!_OWNER_character) _OWNER_character = engine::Handle<Character>(gameObject().getComponent<Character>());
}

void CharacterSpawnBehavior::setMoverCanMove(bool canMove) const {
  if (engine::navigation::NavMover* m = _navMeshAgent.get()) m->canMove = canMove;
}

void CharacterSpawnBehavior::BeginSpawning(const Callback0& onComplete) {
  if (_spawningStarted) return;
  _spawningStarted = true;
  // Stored before OnBeginSpawning, because a subclass may complete inside that call and the
  // callback must already be waiting.
  _OnSpawningCompleted.add(onComplete);
  setMoverCanMove(true);
  OnBeginSpawning();
}

void CharacterSpawnBehavior::spawnCompleted(bool completed) {
  _spawnCompleted = completed;
  if (_OnSpawningCompleted.empty()) return;
  // The list is copied and cleared before the run, so a callback that subscribes again while
  // running waits for the next completion instead of being wiped.
  const ZeroArgFunctionPointer waiting = _OnSpawningCompleted;
  _OnSpawningCompleted.clear();
  waiting();
}

}  // namespace hw
