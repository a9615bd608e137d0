/*
 * On start it looks up the object's particle system and, if there is one, runs a sequence that
 * plays or stops it after the delay. Both flags set, or neither, leave it as it is.
 */
#include "game/presentation/Particles_PlayStop.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace hw {

void Particles_PlayStop::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_play", _play);
  engine::field(v, "_stop", _stop);
}

void Particles_PlayStop::onStart() {
  _particleSystem = gameObject().getComponent<engine::ParticleSystem>();
  if (!_particleSystem) return;
  startSequence(run());
}

engine::Sequence Particles_PlayStop::run() {
  if (_delay > 0) co_await engine::WaitSeconds{_delay};
  // Looked up again after the wait, during which the system may have been destroyed.
  engine::ParticleSystem* ps = _particleSystem.get();
  if (!ps) co_return;
  if (_play && !_stop)
    ps->play();
  else if (_stop && !_play)
    ps->stop();
}

}  // namespace hw
