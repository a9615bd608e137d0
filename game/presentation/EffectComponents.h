// Particle and light effects placed on effect objects and templates: a delayed play or stop of a
// particle system, a pool of particle-effect copies, a light fading along a curve, a trigger that
// re-fires lights and particles at random intervals, flash lights that die out and remove their
// object, and a constant rotation. All times are game time (they crawl while paused).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/GameObject_Cache.h"

namespace engine {
class Light;
class ParticleSystem;
}  // namespace engine

namespace hw {

/// Plays or stops the particle system on its object after `_delay` (both flags or neither: nothing).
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

/// A GameObject_Cache of particle effects: a copy handed out again starts over from time 0.
class ParticleSystem_GameObjects_Cache : public GameObject_Cache {
 public:
  engine::Handle<engine::ParticleSystem> _particleSystem;

 protected:
  void Start_FirstUpdate() override;
  void onCreateFromCache(engine::GameObject* createdGO) override;
  void OnActiveObj_ReUsed_Prematurely(engine::GameObject*) override {}
};

/// Fades its light along `_intensityCurve` over `_duration` after `_delay`, once or looping.
/// Without `_loop` it switches the light off at the end and disables itself; enabling it again
/// restarts it.
class Light_Fade : public CoreStepComponent {
 public:
  bool _loop = false;
  float _duration = 1;
  float _delay = 0;
  engine::Curve _intensityCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};  // ease in and out
  engine::Handle<engine::Light> _light;
  float _intensity = 0;  ///< the light's intensity when the component started (the base)
  float _time = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onEnable() override;
  void onStart() override;

 private:
  void step() override;
};

/// Every `_minDelay`..`_maxDelay` seconds re-enables the Light_Fade components and plays the
/// particle systems on its object and its active children.
class Light_Particle_Trigger : public CoreStepComponent {
 public:
  float _minDelay = 0;
  float _maxDelay = 0;
  float _next = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onStart() override;

 private:
  void step() override;
};

/// A flash: its light starts at a set intensity and dies out, then its object is removed.
/// The light loses Sqr x factor x 3600 per second of game time (at 60 frames per second that is
/// Sqr x factor x 60 a frame), so the flash lasts as long at any frame rate.
class lightScript : public CoreStepComponent {
 public:
  bool Impact = false;
  float Sqr = 0;
  explicit lightScript(float startIntensity = 7, float factor = 0.0001f)
      : startIntensity_(startIntensity), factor_(factor) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onStart() override;

 private:
  void step() override;
  float startIntensity_;
  float factor_;
};

/// As lightScript, from intensity 5 with half the factor.
class lightScriptLong : public lightScript {
 public:
  lightScriptLong() : lightScript(5, 0.00005f) {}
};

/// As lightScript (intensity 7, factor 0.0001).
class FireLightScript : public lightScript {
 public:
  FireLightScript() : lightScript(7, 0.0001f) {}
};

enum class RotationSpace { Self = 0, World = 1 };

/// Turns its object by `rotationSpeed` degrees per second about its own or the world's axes.
class Rotating : public engine::Component {
 public:
  glm::vec3 rotationSpeed{0};
  RotationSpace relativeTo = RotationSpace::Self;
  /// Turns by rotationSpeed x time now.
  void ForcedRotation(float time);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

}  // namespace hw
