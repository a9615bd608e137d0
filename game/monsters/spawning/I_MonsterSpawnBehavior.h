// I_MonsterSpawnBehavior: how a monster reaches its spawn behaviour from its deploy (implemented by
// `MonsterSpawnBehavior` in this folder's library, which the monster library cannot link to). The
// monster reaches it through its `_spawnBehavior` component; the interface pointer is for the call.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class I_MonsterSpawnBehavior {
 public:
  virtual ~I_MonsterSpawnBehavior() = default;
  /// Deploy, before it parks the monster: where the monster stood. A deploy without a link puts it back here.
  virtual void notePlace_beforeDeploy(glm::vec3 worldPos) = 0;
  /// Deploy: the spawner and link the monster enters through (each may be null or not of the
  /// spawner and link classes, which counts as none).
  virtual void Init(engine::Object* creatorMonsterSpawner, engine::Object* mySpawnerLink) = 0;
  /// Begins the entry once; `onComplete` runs when the monster has arrived.
  virtual void BeginSpawning(const Callback0& onComplete) = 0;
  virtual bool spawnCompleted() const = 0;
};

}  // namespace hw
