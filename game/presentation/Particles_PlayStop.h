// Particles_PlayStop: plays or stops the particle system on its object `_delay` seconds (game time) after
// its start step (both flags or neither: nothing). It needs no per-frame call of its own.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {
class ParticleSystem;
}

namespace hw {

class Particles_PlayStop : public engine::Component {
 public:
  float _delay = 0;
  bool _play = false;
  bool _stop = false;
  engine::Handle<engine::ParticleSystem> _particleSystem;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

 private:
  engine::Sequence run();
};

}  // namespace hw
