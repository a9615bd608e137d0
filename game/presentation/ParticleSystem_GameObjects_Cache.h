// ParticleSystem_GameObjects_Cache: a GameObject_Cache of particle effects: a copy handed out again starts
// over from time 0.
#pragma once

#include "engine/core/object.h"
#include "game/foundation/GameObject_Cache.h"

namespace engine {
class ParticleSystem;
}

namespace hw {

class ParticleSystem_GameObjects_Cache : public GameObject_Cache {
 public:
  engine::Handle<engine::ParticleSystem> _particleSystem;

 protected:
  void Start_FirstUpdate() override;
  void onCreateFromCache(engine::GameObject* createdGO) override;
  void OnActiveObj_ReUsed_Prematurely(engine::GameObject*) override {}
};

}  // namespace hw
