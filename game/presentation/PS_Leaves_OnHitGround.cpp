/*
 * Each reported particle hit takes a copy from the pool and starts a sequence that gives it back
 * later. The list of copies and sequences ties the two together: an entry goes when its copy is
 * returned, or when the pool reuses the copy early and the pending return must be cancelled.
 */
#include "game/presentation/PS_Leaves_OnHitGround.h"

#include <algorithm>

#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void PS_Leaves_OnHitGround::describeFields(engine::FieldVisitor& v) {
  ParticleSystem_GameObjects_Cache::describeFields(v);
  engine::field(v, "_leafDuration", _leafDuration);
}

void PS_Leaves_OnHitGround::Start_FirstUpdate() {
  // The base call comes first because it finds the particle system subscribed to below.
  ParticleSystem_GameObjects_Cache::Start_FirstUpdate();
  if (engine::ParticleSystem* ps = _particleSystem.get())
    ps->particleCollision += engine::Delegate<void(engine::ParticleSystem&, engine::GameObject*)>(
        this, &PS_Leaves_OnHitGround::OnParticleCollision);
}

void PS_Leaves_OnHitGround::OnParticleCollision(engine::ParticleSystem& system, engine::GameObject* other) {
  _collisionEvents.clear();
  const int count = system.collisionEvents(other, _collisionEvents);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* leaf = createFromCache();
    if (!leaf) return;  // an empty pool
    engine::Handle<engine::GameObject> h(leaf);
    _leaf_to_routine.emplace_back(h, engine::SequenceHandle{});
    // The sequence may not run before the handle is stored, so store first and fill in after.
    engine::SequenceHandle s = startSequence(returnLater(h));
    // Searched by handle, not taken as the last entry: if the sequence has already finished, its
    // entry is erased and nothing matches.
    for (auto& entry : _leaf_to_routine)
      if (entry.first == h) entry.second = s;
  }
}

engine::Sequence PS_Leaves_OnHitGround::returnLater(engine::Handle<engine::GameObject> leaf) {
  const double start = world().clock().time;
  for (;;) {
    // With a duration of 3, the copy goes back in the first frame where more than 3 seconds have
    // passed.
    const double elapsed = world().clock().time - start;
    // A duration of 0 or less returns the copy in the first frame after it was handed out.
    if (_leafDuration > 0 ? elapsed / _leafDuration > 1 : elapsed > 0) break;
    co_await engine::NextFrame{};
  }
  forget(leaf.get());
  if (engine::GameObject* go = leaf.get()) ReturnToCache(go);
}

// Without the stop, the old timer would return the copy in the middle of its new use.
void PS_Leaves_OnHitGround::OnActiveObj_ReUsed_Prematurely(engine::GameObject* reusedGO) {
  for (auto& [leaf, routine] : _leaf_to_routine)
    if (leaf.get() == reusedGO) stopSequence(routine);
  forget(reusedGO);
}

void PS_Leaves_OnHitGround::forget(const engine::GameObject* leaf) {
  // Also drops entries whose copy no longer exists, so a null argument still clears those.
  std::erase_if(_leaf_to_routine, [leaf](const auto& e) { return !e.first.get() || e.first.get() == leaf; });
}

}  // namespace hw
