/*
 * Small components that drive the particle systems, lights and rotation of effect objects. Most
 * look up their target component when they start, then advance by the world clock's deltaTime in a
 * per-frame step. The light classes share a pattern: a base value is taken at start and progress
 * is counted from it. Light_Particle_Trigger works through Light_Fade, enabling it to set off
 * another pass after a finished one has disabled itself.
 */
#include "game/presentation/EffectComponents.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

// Particles_PlayStop ----------------------------------------------------------------------------

void Particles_PlayStop::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_play", _play);
  engine::field(v, "_stop", _stop);
}

// The delayed run is started only when a particle system was found, so an object without one does
// nothing.
void Particles_PlayStop::onStart() {
  _particleSystem = gameObject().getComponent<engine::ParticleSystem>();
  if (!_particleSystem) return;
  startSequence(run());
}

engine::Sequence Particles_PlayStop::run() {
  if (_delay > 0) co_await engine::WaitSeconds{_delay};
  engine::ParticleSystem* ps = _particleSystem.get();
  // The handle is read after the wait, so a system that was destroyed during the delay ends the
  // run here.
  if (!ps) co_return;
  if (_play && !_stop)
    ps->play();
  else if (_stop && !_play)
    ps->stop();
}

// ParticleSystem_GameObjects_Cache --------------------------------------------------------------

void ParticleSystem_GameObjects_Cache::Start_FirstUpdate() {
  GameObject_Cache::Start_FirstUpdate();
  _particleSystem = gameObject().getComponent<engine::ParticleSystem>();
}

void ParticleSystem_GameObjects_Cache::onCreateFromCache(engine::GameObject* createdGO) {
  if (!createdGO) return;
  // SimulateParticles_t_zero: the reused effect starts over.
  for (engine::ParticleSystem* ps : createdGO->getComponentsInChildren<engine::ParticleSystem>(true))
    ps->simulate(0, false, true);
}

// Light_Fade ------------------------------------------------------------------------------------

void Light_Fade::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_loop", _loop);
  engine::field(v, "_duration", _duration);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_intensityCurve", _intensityCurve);
}

// Progress is counted in durations, with the delay as a negative start: a delay of 1 and a
// duration of 2 give -0.5, which takes one second to reach 0. A duration of 0 skips the division,
// and step then leaves the light alone.
void Light_Fade::onEnable() { _time = _duration != 0 ? -_delay / _duration : 0; }

void Light_Fade::onStart() {
  _light = gameObject().getComponent<engine::Light>();
  // Taken once, before any fading, so that step scales the curve by the original intensity and not
  // by one it has already changed.
  if (engine::Light* l = _light.get()) _intensity = l->intensity;
  CoreStepComponent::onStart();
}

void Light_Fade::step() {
  if (!enabled()) return;  // stopped until enabled again
  engine::Light* light = _light.get();
  if (!light || _duration == 0) return;
  _time += world().clock().deltaTime / _duration;
  if (_time < 0) return;
  light->setEnabled(true);
  // Past the end the progress goes back to 0 and the overshoot is dropped. A looping fade goes on
  // in the same step with the curve's value at 0; a single one switches off both the light and
  // itself.
  if (_time > 1) {
    _time = 0;
    if (!_loop) {
      light->setEnabled(false);
      setEnabled(false);
      return;
    }
  }
  light->intensity = _intensity * _intensityCurve.evaluate(_time);
}

// Light_Particle_Trigger ------------------------------------------------------------------------

void Light_Particle_Trigger::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_minDelay", _minDelay);
  engine::field(v, "_maxDelay", _maxDelay);
}

void Light_Particle_Trigger::onStart() {
  _next = engine::Random::shared().range(_minDelay, _maxDelay);
  CoreStepComponent::onStart();
}

void Light_Particle_Trigger::step() {
  _next -= world().clock().deltaTime;
  if (_next >= 0) return;
  // The new wait replaces the old one and ignores how far below 0 it went, so one step fires at
  // most once.
  _next = engine::Random::shared().range(_minDelay, _maxDelay);
  for (Light_Fade* f : gameObject().getComponentsInChildren<Light_Fade>()) f->setEnabled(true);
  for (engine::ParticleSystem* ps : gameObject().getComponentsInChildren<engine::ParticleSystem>()) ps->play();
}

// lightScript and its kin -----------------------------------------------------------------------

void lightScript::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "Impact", Impact);
}

void lightScript::onStart() {
  Impact = true;
  if (engine::Light* l = gameObject().getComponent<engine::Light>()) {
    l->intensity = startIntensity_;
    // The square keeps the sign of the intensity and is fixed here, which makes the loss steady.
    // Intensity 7 gives 49; with factor 0.0001 the light loses 17.64 a second and is out after
    // about 0.4 seconds.
    Sqr = (l->intensity < 0 ? -1.0f : 1.0f) * l->intensity * l->intensity;
  }
  CoreStepComponent::onStart();
}

void lightScript::step() {
  engine::Light* l = gameObject().getComponent<engine::Light>();
  if (!l) return;
  const float dt = world().clock().deltaTime;
  l->intensity -= Sqr * factor_ * 3600.0f * dt;
  if (l->intensity <= 0) world().destroy(&gameObject());
}

// Rotating --------------------------------------------------------------------------------------

void Rotating::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "rotationSpeed", rotationSpeed);
  engine::field(v, "relativeTo", relativeTo);
}

void Rotating::onCreated() { registerCoreStep(this, &Rotating::step); }
void Rotating::onDestroyed() { unregisterCoreStep(this, &Rotating::step); }

void Rotating::ForcedRotation(float time) {
  const glm::vec3 euler = rotationSpeed * time;
  engine::Transform& t = transform();
  // In own space the turn is handed to the transform; in world space it is multiplied on the left,
  // so it applies after the present rotation and thus about the world's axes.
  if (relativeTo == RotationSpace::Self)
    t.rotate(euler);
  else
    t.setRotation(engine::eulerToQuat(euler) * t.rotation());
}

void Rotating::step() { ForcedRotation(world().clock().deltaTime); }

}  // namespace hw
