/*
 * Places copies of a template at marker points once a collider enters a trigger box. The spawner
 * subscribes to the beacon on its own object at its first update; the beacon's delegate then leads
 * to OnBeaconTriggered, which checks the template and starts the SpawnPrefabs sequence. That
 * sequence outlives single frames, so it holds a handle to the spawner and looks it up again on
 * each pass.
 */
#include "game/monsters/spawning/MiscSpawner.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"

namespace hw {

void BoxRangeBeacon::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "triggeringLayer", triggeringLayer);
}

void BoxRangeBeacon::onTriggerEnter(engine::physics::Collider& other) {
  if (_isTriggered) return;
  // A collider of another layer returns before the latch is set, so a matching one can still fire
  // the beacon later.
  if (!triggeringLayer.empty() &&
      engine::Layers::project().layerToName(other.gameObject().layer()) != triggeringLayer)
    return;
  // Latched before the delegate runs, so an entry reported during that call cannot start a second
  // round.
  _isTriggered = true;
  OnTriggerDelegate(&other);
}

void MiscSpawner::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_prefab", _prefab);
  engine::field(v, "_spawnCoords", _spawnCoords);
  engine::fieldInRange(v, "spawn_delay", spawn_delay, 0.0f, kMaxSpawnDelay);
}

void MiscSpawner::Start_FirstUpdate() {
  _rangeBeacon = engine::Handle<BoxRangeBeacon>(gameObject().getComponent<BoxRangeBeacon>());
  if (BoxRangeBeacon* b = _rangeBeacon.get())
    b->OnTriggerDelegate.add(OneArgFunctionPointer::DelegateType(this, &MiscSpawner::OnBeaconTriggered));
  else
    engine::log::error("MiscSpawner: no BoxRangeBeacon on '" + std::string(gameObject().name()) +
                       "'; nothing will be placed");
}

void MiscSpawner::OnBeaconTriggered(engine::Object* /*collider*/) {
  const engine::content::Template* t = _prefab.empty() ? nullptr : _prefab.get();
  const engine::TypeInfo* self = engine::TypeRegistry::instance().find<MiscSpawner>();
  // A missing template passes this test; the sequence then runs its course and places nothing.
  if (t && self && t->carriesComponent(*self)) {
    engine::log::error("MiscSpawner '" + std::string(gameObject().name()) + "': the template \"" +
                       std::string(_prefab.name) +
                       "\" carries a MiscSpawner (each copy would place copies again); nothing is placed");
    return;
  }
  startSequence(SpawnPrefabs(engine::Handle<MiscSpawner>(this)));
}

engine::Sequence MiscSpawner::SpawnPrefabs(engine::Handle<MiscSpawner> self) {
  // The loop has no condition of its own because the count lives in the spawner, which may have
  // been destroyed during the last wait.
  for (size_t i = 0;; ++i) {
    MiscSpawner* s = self.get();
    if (!s) co_return;
    if (i >= s->_spawnCoords.size()) break;
    const engine::content::Template* t =
        s->_prefab.empty() ? nullptr : s->_prefab.get();
    // A missing marker loses its copy but keeps its pause. With three markers, the middle one gone
    // and a delay of 1.5, copies appear at about 0 and 3 seconds, and OnAfter_allPrefabsSpawned
    // follows at about 4.5, since the last copy is followed by a pause too.
    if (engine::GameObject* marker = s->_spawnCoords[i].get(); marker && t) {
      engine::GameObject* copy =
          t->instantiate(s->world(), marker->transform().position(), marker->transform().rotation());
      s->OnPrefabSpawned(copy);
    }
    if (s->spawn_delay > 0) co_await engine::WaitSeconds{s->spawn_delay};
  }
  if (MiscSpawner* s = self.get()) s->OnAfter_allPrefabsSpawned();
}

}  // namespace hw
