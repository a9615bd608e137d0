// BoxRangeBeacon and MiscSpawner: a box trigger that fires once, when the first collider of a
// chosen layer (any layer when the name is empty) enters it, and a spawner on the same object that
// then places copies of one template at its marker points in order, `spawn_delay` seconds of game
// time apart (all in one frame when 0). The beacon is not re-armed by a restart; the copies stay.
#pragma once

#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/sequence.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

inline constexpr float kMaxSpawnDelay = 3600;  ///< seconds: the longest authored pause after a copy

class BoxRangeBeacon : public engine::Component, public engine::physics::TriggerListener {
 public:
  std::string triggeringLayer;
  OneArgFunctionPointer OnTriggerDelegate;
  bool isTriggered() const { return _isTriggered; }

  void onTriggerEnter(engine::physics::Collider& other) override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  bool _isTriggered = false;
};

class MiscSpawner : public Monobehoover {
 public:
  engine::AssetRef<engine::content::Template> _prefab;  ///< refused when it carries a MiscSpawner itself
  std::vector<engine::Handle<engine::GameObject>> _spawnCoords;
  float spawn_delay = 1.5f;  ///< seconds, 0..kMaxSpawnDelay

  void OnBeaconTriggered(engine::Object* collider);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  virtual void OnPrefabSpawned(engine::GameObject* /*spawnedPrefab*/) {}
  virtual void OnAfter_allPrefabsSpawned() {}
  void Start_FirstUpdate() override;

 private:
  static engine::Sequence SpawnPrefabs(engine::Handle<MiscSpawner> self);
  engine::Handle<BoxRangeBeacon> _rangeBeacon;
};

}  // namespace hw
