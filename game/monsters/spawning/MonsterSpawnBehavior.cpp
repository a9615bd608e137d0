/*
 * Brings a deployed monster into the world through a spawner link and keeps its spawn animation in
 * step. Init must come before BeginSpawning: it resolves the owner, spawner and link and starts
 * the death watch. OnBeginSpawning then either hands the monster to the link, whose callback
 * reports the arrival, or completes on the spot when there is no way in. Subclasses hook in at the
 * start, the completion and the termination of the transfer; the simple variant uses the first and
 * last to drive its animator.
 */
#include "game/monsters/spawning/MonsterSpawnBehavior.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mover.h"
#include "game/foundation/Core.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/spawning/MonsterSpawner.h"

namespace hw {

// MonsterSpawnBehavior -----------------------------------------------------------------------------

MonsterSpawner* MonsterSpawnBehavior::CreatorMonsterSpawner() const { return _creatorMonsterSpawner.get(); }

void MonsterSpawnBehavior::Init(engine::Object* creatorMonsterSpawner, engine::Object* mySpawnerLink) {
  // The casts turn a null or an object of another class into an empty handle, and an empty link
  // later selects the branch without a transfer.
  _owner_asMonster = engine::Handle<MonsterCharacter>(dynamic_cast<MonsterCharacter*>(owner()));
  _creatorMonsterSpawner = engine::Handle<MonsterSpawner>(dynamic_cast<MonsterSpawner*>(creatorMonsterSpawner));
  _spawnerLink = engine::Handle<SpawnerLink>(dynamic_cast<SpawnerLink*>(mySpawnerLink));
  _spawningStage = MonsterSpawningStage::Waiting_ForBeginSpawn;
  // Init may run again for a new deploy, and the flag keeps the watch from being registered twice.
  if (!_watchRegistered) {
    Core::registerForUpdate(Callback0(this, &MonsterSpawnBehavior::MonitorIfTerminate_whileSpawnLink));
    _watchRegistered = true;
  }
}

void MonsterSpawnBehavior::OnBeginSpawning() {
  // Reverses the setMoverCanMove(true) that BeginSpawning made just before this call, so the mover
  // does not move the monster by itself during the entry.
  setMoverCanMove(false);
  SpawnerLink* link = _spawnerLink.get();
  Character* me = owner();
  if (!link || !me) {
    // No way in: back where it stood before the deploy, arrived at once.
    if (me) {
      if (engine::navigation::NavMover* m = me->navAgentComponent())
        m->teleport(_placeBeforeDeploy);
      else
        me->transform().setPosition(_placeBeforeDeploy);
    }
    _spawningStage = MonsterSpawningStage::Appearing_from_SpawnLink;
    // The start hook runs before completion here too, so a subclass sees the same order of steps
    // as with a link.
    OnSpawnLink_TransferStarted();
    OnSpawnLinkTransfer_complete();
    return;
  }
  SpawnerLink_TransferData data;
  data._speed = 1;
  data._creature = engine::Handle<Character>(me);
  // The relay calls the virtual OnSpawnLinkTransfer_complete, so a subclass's override is reached
  // through this private callback.
  data._onTransferComplete = Callback0(this, &MonsterSpawnBehavior::OnSpawnLinkTransfer_complete_relay);
  link->TransferCreature(data);
  _spawningStage = MonsterSpawningStage::Appearing_from_SpawnLink;
  OnSpawnLink_TransferStarted();
}

// Runs once per frame until the owner is about to die, then acts a single time because it ends its
// own watch. Arrival does not end the watch, so a death after the entry passes through here as
// well.
void MonsterSpawnBehavior::MonitorIfTerminate_whileSpawnLink() {
  Character* me = owner();
  if (!me || !me->is_will_die()) return;
  if (SpawnerLink* link = _spawnerLink.get()) link->TerminateTransfer(me);
  // Set before the hook, so code that asks spawnLink_was_Terminated from there on already gets
  // true.
  _spawnLink_wasTerminated = true;
  OnSpawnLinkTransfer_Terminated();
  stopWatch();
}

// May be called repeatedly: after a death has ended the watch, the call from OnDestroy_callback
// finds the flag down and does nothing.
void MonsterSpawnBehavior::stopWatch() {
  if (_watchRegistered)
    Core::unregisterForUpdate(Callback0(this, &MonsterSpawnBehavior::MonitorIfTerminate_whileSpawnLink));
  _watchRegistered = false;
}

void MonsterSpawnBehavior::OnDestroy_callback() {
  stopWatch();
  CharacterSpawnBehavior::OnDestroy_callback();
}

// Simple_MonsterSpawnBehavior ----------------------------------------------------------------------

void Simple_MonsterSpawnBehavior::describeFields(engine::FieldVisitor& v) {
  MonsterSpawnBehavior::describeFields(v);
  engine::field(v, "_digOut_spawn_duration", _digOut_spawn_duration);
}

void Simple_MonsterSpawnBehavior::setIsSpawnAppearing(bool v) {
  _isSpawnAppearing = v;
  if (auto* a = _animator.get()) a->setBool(engine::animation::ParamKey("spawn-appearing"), v);
}

void Simple_MonsterSpawnBehavior::setSpawnTypeInt(int v) {
  _spawnTypeInt = v;
  if (auto* a = _animator.get()) a->setInteger(engine::animation::ParamKey("SpawnType int"), v);
}

void Simple_MonsterSpawnBehavior::OnSpawnLink_TransferStarted() {
  float delay = 0;
  // Without a link the kind is None, which leaves the type number as it was and the delay at 0, so
  // the appearing flag lasts until the next frame.
  const SpawnType kind = _spawnerLink ? _spawnerLink->spawnType() : SpawnType::None;
  if (kind == SpawnType::CrawlOut) {
    setSpawnTypeInt(1);
  } else if (kind == SpawnType::DigOut || kind == SpawnType::DigOutInZone) {
    setSpawnTypeInt(0);
    // Only the two dig-out kinds hold the flag for a duration; a crawl-out sets type 1 and keeps
    // the delay at 0.
    delay = _digOut_spawn_duration;
  }
  // Starting the sequence before raising the flag is harmless, because its first step is a wait in
  // either case and it lowers the flag only after that.
  startSequence(DelayForAnimation_Crtn(engine::Handle<Simple_MonsterSpawnBehavior>(this), delay));
  setIsSpawnAppearing(true);
  // The spawn animation begins in this frame: a spawn begun from a sequence (the dispensers')
  // comes after the animators' step, so the animator takes the new parameters now, with no time
  // passing, instead of at its next step.
  if (engine::animation::Animator* a = _animator.get(); a && a->isActiveAndEnabled()) a->advance(0);
}

engine::Sequence Simple_MonsterSpawnBehavior::DelayForAnimation_Crtn(engine::Handle<Simple_MonsterSpawnBehavior> self,
                                                                     float delay) {
  // The delay, and at least until the next frame (a wait in seconds resumes in a later frame).
  if (delay > 0)
    co_await engine::WaitSeconds{delay};
  else
    co_await engine::NextFrame{};
  Simple_MonsterSpawnBehavior* me = self.get();
  // After a termination the flag is left up. With a delay of 0.8 and a death at 0.3 seconds, the
  // sequence still wakes at 0.8 but changes nothing, and the animator keeps both the appearing and
  // the urgent-terminate parameter true.
  if (me && !me->spawnLink_was_Terminated()) me->setIsSpawnAppearing(false);
}

void Simple_MonsterSpawnBehavior::OnSpawnLinkTransfer_Terminated() {
  _spawnUrgentTerminate = true;
  if (auto* a = _animator.get()) a->setBool(engine::animation::ParamKey("spawn-appearing urgent terminate"), true);
}

}  // namespace hw
