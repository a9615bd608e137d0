/*
 * Counts a random wait down by game time, and when it runs out draws the next one and sets off the
 * fades and particles below the object.
 */
#include "game/presentation/Light_Particle_Trigger.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/presentation/Light_Fade.h"

namespace hw {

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
  // A wait that lands exactly on 0 fires on the next step that takes time off it.
  if (_next >= 0) return;
  _next = engine::Random::shared().range(_minDelay, _maxDelay);
  for (Light_Fade* f : gameObject().getComponentsInChildren<Light_Fade>()) f->setEnabled(true);
  for (engine::ParticleSystem* ps : gameObject().getComponentsInChildren<engine::ParticleSystem>()) ps->play();
}

}  // namespace hw
