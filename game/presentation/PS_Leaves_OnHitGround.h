// PS_Leaves_OnHitGround: falling leaves that leave splats where they land. Every particle of the
// system on its object that hits a collider (the system's collision module, with collision
// messages on) takes one copy from the pool, which goes back to the pool `_leafDuration` seconds
// of game time later. Where a copy stands is given by its template.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/particle_system.h"
#include "game/presentation/ParticleSystem_GameObjects_Cache.h"

namespace hw {

class PS_Leaves_OnHitGround : public ParticleSystem_GameObjects_Cache {
 public:
  float _leafDuration = 3;
  /// The hits of the last collision message, as the particle system reported them.
  std::vector<engine::ParticleCollisionEvent> _collisionEvents;
  /// Active leaf copies and their pending returns to the pool.
  std::vector<std::pair<engine::Handle<engine::GameObject>, engine::SequenceHandle>> _leaf_to_routine;

  /// One copy per hit with `other` in the system's last step.
  void OnParticleCollision(engine::ParticleSystem& system, engine::GameObject* other);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnActiveObj_ReUsed_Prematurely(engine::GameObject* reusedGO) override;

 private:
  engine::Sequence returnLater(engine::Handle<engine::GameObject> leaf);
  void forget(const engine::GameObject* leaf);
};

}  // namespace hw
