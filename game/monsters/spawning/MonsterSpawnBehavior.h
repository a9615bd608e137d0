// MonsterSpawnBehavior: a monster's way in. Its deploy tells it the spawner and the link; when the
// monster begins spawning it hands the monster to the link (1 m/s along a descent), reports
// completion when the link does, and from its Init on watches every frame for the monster's
// announced death, which cuts the entry short (the link forgets the monster, no completion).
//
// A deploy without a link places the monster where it stood before the deploy and completes at
// once, inside BeginSpawning.
//
// Simple_MonsterSpawnBehavior drives the standard animator parameters: "spawn-appearing" (true for
// the dig-out duration, 0.8 s, or one frame), "SpawnType int" (1 crawl-out, 0 dig-out) and
// "spawn-appearing urgent terminate" (raised at death). Its animator takes them at once, so the spawn
// animation begins in the frame the spawn begins, also when that is after the animators' step (a
// dispenser's sequence). The five per-kind classes add nothing.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/sequence.h"
#include "game/monsters/spawning/CharacterSpawner.h"
#include "game/monsters/spawning/I_MonsterSpawnBehavior.h"

namespace hw {

class MonsterCharacter;
class MonsterSpawner;

enum class MonsterSpawningStage : int32_t {
  NonInitialized = 0,
  Waiting_ForBeginSpawn = 1,
  Appearing_from_SpawnLink = 2,
  SpawnCompleted = 3,
};

class MonsterSpawnBehavior : public CharacterSpawnBehavior, public I_MonsterSpawnBehavior {
 public:
  void notePlace_beforeDeploy(glm::vec3 worldPos) override { _placeBeforeDeploy = worldPos; }
  void Init(engine::Object* creatorMonsterSpawner, engine::Object* mySpawnerLink) override;
  void BeginSpawning(const Callback0& onComplete) override { CharacterSpawnBehavior::BeginSpawning(onComplete); }
  bool spawnCompleted() const override { return CharacterSpawnBehavior::spawnCompleted(); }

  MonsterSpawner* CreatorMonsterSpawner() const;
  SpawnerLink* spawnerLink() const { return _spawnerLink.get(); }
  MonsterSpawningStage spawningStage() const { return _spawningStage; }
  bool spawnLink_was_Terminated() const { return _spawnLink_wasTerminated; }

 protected:
  void OnBeginSpawning() override;
  virtual void OnSpawnLink_TransferStarted() {}
  virtual void OnSpawnLinkTransfer_complete() { CharacterSpawnBehavior::spawnCompleted(true); }
  virtual void OnSpawnLinkTransfer_Terminated() {}
  void OnDestroy_callback() override;

  engine::Handle<MonsterSpawner> _creatorMonsterSpawner;
  engine::Handle<SpawnerLink> _spawnerLink;
  engine::Handle<MonsterCharacter> _owner_asMonster;

 private:
  void MonitorIfTerminate_whileSpawnLink();
  void OnSpawnLinkTransfer_complete_relay() { OnSpawnLinkTransfer_complete(); }
  void stopWatch();

  MonsterSpawningStage _spawningStage = MonsterSpawningStage::NonInitialized;
  bool _spawnLink_wasTerminated = false;
  bool _watchRegistered = false;
  glm::vec3 _placeBeforeDeploy{0};
};

class Simple_MonsterSpawnBehavior : public MonsterSpawnBehavior {
 public:
  bool ANIM_isSpawnAppearing() const { return _isSpawnAppearing; }
  int ANIM_spawnTypeInt() const { return _spawnTypeInt; }
  bool ANIM_spawnUrgentTerminate() const { return _spawnUrgentTerminate; }

  void describeFields(engine::FieldVisitor& v) override;

  float _digOut_spawn_duration = 0.8f;

 protected:
  void OnSpawnLink_TransferStarted() override;
  void OnSpawnLinkTransfer_Terminated() override;

 private:
  static engine::Sequence DelayForAnimation_Crtn(engine::Handle<Simple_MonsterSpawnBehavior> self, float delay);
  void setIsSpawnAppearing(bool v);
  void setSpawnTypeInt(int v);

  // The values last written, kept so that they read the same with or without an animator.
  bool _isSpawnAppearing = false;
  int _spawnTypeInt = 0;
  bool _spawnUrgentTerminate = false;
};

class ArcherOrcIntruder_SpawnBehavior : public MonsterSpawnBehavior {};
class DeliriousSkeleton_SpawnBehavior : public MonsterSpawnBehavior {};
class EmbiterredStump_SpawnBehavior : public MonsterSpawnBehavior {};
class FungalBeetle_SpawnBehavior : public MonsterSpawnBehavior {};
class SpearmanOrc_SpawnBehavior : public MonsterSpawnBehavior {};

}  // namespace hw
