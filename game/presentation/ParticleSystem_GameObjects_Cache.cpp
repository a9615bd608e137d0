/*
 * Finds the particle system on its own object at the first update, and rewinds the particle
 * systems under a copy as it is handed out.
 */
#include "game/presentation/ParticleSystem_GameObjects_Cache.h"

#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace hw {

void ParticleSystem_GameObjects_Cache::Start_FirstUpdate() {
  GameObject_Cache::Start_FirstUpdate();
  // Left empty when the object has no particle system, so users of the handle check it.
  _particleSystem = gameObject().getComponent<engine::ParticleSystem>();
}

void ParticleSystem_GameObjects_Cache::onCreateFromCache(engine::GameObject* createdGO) {
  if (!createdGO) return;
  // SimulateParticles_t_zero: the reused effect starts over.
  for (engine::ParticleSystem* ps : createdGO->getComponentsInChildren<engine::ParticleSystem>(true))
    ps->simulate(0, false, true);
}

}  // namespace hw
