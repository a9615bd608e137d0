/*
 * Simulates particles, recycles their storage between systems and turns them into quads for
 * drawing. A ParticleSystem borrows buffers from its world's ParticleBufferSpares when created,
 * fills them in spawn and hands them back when destroyed. onUpdate leads to advance and then step,
 * which ages and moves the living particles, emits new ones and records hits; advance reports the
 * hits once the step is over. play, stop, pause, clear and simulate act on one system or its whole
 * family. emitting_ may be false while state_ is still Playing, as the last particles die out.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
// simulate() cuts long spans into steps of at most this length; advance() passes a frame's time on
// whole.
constexpr float kMaxSubStep = 1.0f / 30.0f;
}  // namespace

// The prefilled buffers are reserved alike, so they go into one class list. The service is
// attached last, when the pool is ready to lend.
ParticleBufferSpares::ParticleBufferSpares(World& world, size_t prefilled) : world_(world) {
  std::vector<Buffers>& first = spares_[roomClass(kPrefilledParticles)];
  first.reserve(std::max(kPrefilled, prefilled));
  for (size_t i = 0; i < std::min(prefilled, kMaxSpares); ++i) {
    Buffers b;
    b.particles.reserve(kPrefilledParticles);
    b.burstCyclesDone.reserve(kPrefilledBursts);
    first.push_back(std::move(b));
  }
  count_ = first.size();
  world_.attachService<ParticleBufferSpares>(this);
}

// Groups capacities by power of two: as long as the last class is not reached, 64 to 127 share
// class 7. A buffer from a higher class is therefore larger than any request of a lower one, which
// take() relies on.
size_t ParticleBufferSpares::roomClass(size_t capacity) {
  return std::min(static_cast<size_t>(std::bit_width(capacity)), kClasses - 1);
}

ParticleBufferSpares::~ParticleBufferSpares() { world_.detachService<ParticleBufferSpares>(this); }

// Searches in three passes: a buffer of the same class that is large enough, then the nearest
// larger class, then anything smaller, which the borrower has to grow. False means the pool is
// empty, and out is untouched.
bool ParticleBufferSpares::take(Buffers& out, size_t particles) {
  if (count_ == 0) return false;
  // Swapping with the last entry makes removal constant time; the order within a class is not
  // kept.
  auto takeFrom = [&](std::vector<Buffers>& list, size_t at) {
    std::swap(list[at], list.back());
    out = std::move(list.back());
    list.pop_back();
    --count_;
    return true;
  };
  // The class of `particles` holds lists both smaller and larger than it: look at its last few.
  const size_t first = roomClass(particles);
  std::vector<Buffers>& same = spares_[first];
  for (size_t k = 0; k < same.size() && k < 8; ++k) {
    const size_t at = same.size() - 1 - k;
    if (same[at].particles.capacity() >= particles) return takeFrom(same, at);
  }
  for (size_t c = first + 1; c < kClasses; ++c)
    if (!spares_[c].empty()) return takeFrom(spares_[c], spares_[c].size() - 1);
  // The condition decrements c before the body runs, so c goes from first down to 0 without
  // wrapping inside the loop.
  for (size_t c = first + 1; c-- > 0;)
    if (!spares_[c].empty()) return takeFrom(spares_[c], spares_[c].size() - 1);
  return false;
}

// clear() empties the lists but keeps their capacity, which is what is being recycled. A full pool
// takes nothing and leaves the buffers with the caller. The class comes from the present capacity,
// as a lent buffer may have grown.
void ParticleBufferSpares::give(Buffers&& buffers) {
  if (count_ >= kMaxSpares) return;
  buffers.particles.clear();
  buffers.burstCyclesDone.clear();
  buffers.collisions.clear();
  spares_[roomClass(buffers.particles.capacity())].push_back(std::move(buffers));
  ++count_;
}

// Adds to the spares already held rather than topping up to the number, and stops at kMaxSpares.
void ParticleBufferSpares::prepareSystems(size_t systems) {
  for (size_t i = 0; i < systems && count_ < kMaxSpares; ++i) {
    Buffers b;
    b.particles.reserve(kPrefilledParticles);
    b.burstCyclesDone.reserve(kPrefilledBursts);
    give(std::move(b));
  }
  keepSpareLists<ColorKey>(kPreparedGradientKeys, systems);
  keepSpareLists<AlphaKey>(kPreparedGradientKeys, systems);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::onCreated() {
  colorTable_.build(colorOverLifetime.color);  // (a gradient or curve set later is taken at the next step)
  sizeTable_.build(sizeOverLifetime.size);
  // Zero asks for a seed from the shared generator; any other value makes the system's random
  // sequence repeatable.
  rng_.seed(randomSeed != 0 ? randomSeed : Random::shared().next());
  // Storage already present is kept. With no service or an empty pool the vectors stay as they are
  // and spawn() allocates when it needs room.
  if (particles_.capacity() != 0) return;
  ParticleBufferSpares* spares = world().service<ParticleBufferSpares>();
  ParticleBufferSpares::Buffers b;
  if (!spares || !spares->take(b, peakRoom())) return;
  particles_ = std::move(b.particles);
  burstCyclesDone_ = std::move(b.burstCyclesDone);
  collisions_ = std::move(b.collisions);
}

void ParticleSystem::onDestroyed() {
  // The system is gone from here on (its object's destruction is under way): its storage serves
  // the next system made in this world.
  if (particles_.capacity() == 0 && burstCyclesDone_.capacity() == 0 && collisions_.capacity() == 0) return;
  if (ParticleBufferSpares* spares = world().service<ParticleBufferSpares>())
    spares->give({std::move(particles_), std::move(burstCyclesDone_), std::move(collisions_)});
}

void ParticleSystem::onEnable() {
  if (main.playOnAwake) play(false);
}

// Leaving the state at Stopped makes a later play() begin a new cycle instead of resuming.
void ParticleSystem::onDisable() {
  particles_.clear();
  state_ = State::Stopped;
  emitting_ = false;
}

void ParticleSystem::onUpdate() {
  if (state_ == State::Stopped && particles_.empty()) return;
  const Clock& c = world().clock();
  advance((main.useUnscaledTime ? c.unscaledDeltaTime : c.deltaTime) * main.simulationSpeed);
}

// Walks depth first through active objects; an inactive one ends the walk of its whole branch. f
// goes by reference, so what it gathers survives the recursion.
template <class F>
void ParticleSystem::forActiveSystems(GameObject& object, F& f) {
  if (!object.activeInHierarchy()) return;
  for (Component* c : object.components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c); ps && c->alive()) f(ps);
  for (GameObject* child : object.children())
    if (child->alive()) forActiveSystems(*child, f);
}

// Calls f once for this system either way. On an inactive object the walk returns at once, so this
// system is the only one reached; otherwise the walk also reaches other systems on the same
// object.
template <class F>
void ParticleSystem::forFamily(bool withChildren, F&& f) {
  if (!withChildren) {
    f(this);
    return;
  }
  // The systems a hierarchy walk lists (active objects, live systems) with this one in front when
  // the walk leaves it out.
  if (!(gameObject().activeInHierarchy() && alive())) f(this);
  forActiveSystems(gameObject(), f);
}

// Leaves the particles and delayLeft_ alone, which lets step() use it for looping without
// repeating the start delay or dropping live particles.
void ParticleSystem::restartCycle() {
  time_ = 0;
  emitCarry_ = 0;
  // A list made here (no spare was lent) gets a spare's room, so that it serves any later system.
  if (burstCyclesDone_.capacity() < emission.bursts.size())
    burstCyclesDone_.reserve(std::max(emission.bursts.size(), ParticleBufferSpares::kPrefilledBursts));
  burstCyclesDone_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::play(bool withChildren) {
  forFamily(withChildren, [](ParticleSystem* ps) {
    // Resuming continues the cycle where it stood, with time, delay and burst counts unchanged.
    if (ps->state_ == State::Paused) {
      ps->state_ = State::Playing;
      return;
    }
    // A system that is Playing but no longer emitting falls through and starts a new cycle, with
    // its old particles still in place.
    if (ps->state_ == State::Playing && ps->emitting_) return;
    ps->restartCycle();
    ps->delayLeft_ = ps->main.startDelay;
    ps->state_ = State::Playing;
    ps->emitting_ = true;
  });
}

void ParticleSystem::stop(bool withChildren, StopBehavior behavior) {
  forFamily(withChildren, [behavior](ParticleSystem* ps) {
    ps->emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) ps->particles_.clear();
    // Remaining particles need the Playing state to go on ageing, as advance() ignores the others;
    // step() sets Stopped when the last one dies. This also sets a paused system with particles
    // moving again.
    ps->state_ = ps->particles_.empty() ? State::Stopped : State::Playing;
  });
}

void ParticleSystem::pause(bool withChildren) {
  forFamily(withChildren, [](ParticleSystem* ps) {
    if (ps->state_ == State::Playing) ps->state_ = State::Paused;
  });
}

void ParticleSystem::clear(bool withChildren) {
  forFamily(withChildren, [](ParticleSystem* ps) {
    ps->particles_.clear();
    if (ps->state_ == State::Playing && !ps->emitting_) ps->state_ = State::Stopped;
  });
}

// Calls step() directly, so it sends no collision messages. Without restart emitting_ is kept, so
// a stopped system moves its old particles without emitting.
void ParticleSystem::simulate(float t, bool withChildren, bool restart) {
  forFamily(withChildren, [t, restart](ParticleSystem* ps) {
    const bool wasPlaying = ps->state_ == State::Playing;
    if (restart) {
      ps->particles_.clear();
      ps->restartCycle();
      ps->delayLeft_ = ps->main.startDelay;
      ps->emitting_ = true;
    }
    ps->state_ = State::Playing;
    float left = std::max(0.0f, t);
    while (left > 0) {
      // t = 0.05 runs one step of 1/30 s and one of about 1/60 s; a negative t was raised to 0 and
      // runs none.
      float dt = std::min(left, kMaxSubStep);
      ps->step(dt);
      left -= dt;
    }
    // step() may have set Stopped, and this overwrites it: a system that was playing goes on, any
    // other is left paused at the simulated moment.
    ps->state_ = wasPlaying ? State::Playing : State::Paused;
  });
}

void ParticleSystem::emit(int count) { spawn(count); }

// Tests itself directly, since the walk would miss it on an inactive object. Systems below an
// inactive child do not count.
bool ParticleSystem::isAlive(bool withChildren) const {
  if (!particles_.empty() || isEmitting()) return true;
  if (!withChildren) return false;
  bool found = false;
  auto check = [this, &found](ParticleSystem* ps) {
    if (ps != this && (!ps->particles_.empty() || ps->isEmitting())) found = true;
  };
  forActiveSystems(gameObject(), check);
  return found;
}

void ParticleSystem::advance(float dt) {
  if (state_ != State::Playing || dt <= 0) return;
  step(dt);
  // Sent after step() has finished, so a handler that calls clear() or emit() does not change
  // particles_ in the middle of its loop.
  if (!collisions_.empty()) sendCollisions();
}

// Casts a ray along this step's path rather than testing the end point, so a fast particle still
// meets a thin surface. The test is made in world space; local particles are converted on the way
// in and back out.
void ParticleSystem::collide(Particle& p, glm::vec3 before, physics::PhysicsWorld& physics) {
  const bool local = main.simulationSpace == SimulationSpace::Local;
  const glm::vec3 a = local ? transform().transformPoint(before) : before;
  const glm::vec3 b = local ? transform().transformPoint(p.position) : p.position;
  const glm::vec3 d = b - a;
  const float len = glm::length(d);
  // The negated test also returns on NaN, and it keeps the division below away from zero.
  if (!(len > 1e-6f)) return;
  // The ray starts a little behind the particle, so one resting on a surface (just above it)
  // still finds that surface instead of starting too close to it to be seen.
  constexpr float kSkin = 0.05f;
  const glm::vec3 dir = d / len;
  auto hit = physics.raycast(a - dir * kSkin, dir, len + kSkin, collision.collidesWith, physics::Triggers::Ignore);
  if (!hit) return;
  const glm::vec3 worldVelocity = local ? transform().transformDirection(p.velocity) : p.velocity;
  // A velocity of (1, -2, 0) on a level floor with bounce 0.5 becomes (0.5, 1, 0); bounce 0 stops
  // the particle.
  glm::vec3 bounced = glm::reflect(worldVelocity, hit->normal) * std::max(0.0f, collision.bounce);
  glm::vec3 at = hit->point + hit->normal * 1e-3f;
  p.position = local ? transform().inverseTransformPoint(at) : at;
  p.velocity = local ? transform().inverseTransformDirection(bounced) : bounced;
  // The loss is a share of the whole lifetime: 0.25 of 4 seconds ages the particle by 1 second.
  // That may end it, so step() tests the age again after this call.
  p.age += std::clamp(collision.lifetimeLoss, 0.0f, 1.0f) * p.lifetime;
  if (collision.sendCollisionMessages)
    collisions_.push_back({hit->point, hit->normal, worldVelocity, Handle<GameObject>(hit->object())});
}

// Gathers the distinct objects first: three hits on one wall send one message, and a handler that
// makes collisions_ change does not disturb the sending loop. alive() is asked before each message
// because an earlier handler may have destroyed the system.
void ParticleSystem::sendCollisions() {
  std::vector<Handle<GameObject>> others;
  for (const auto& e : collisions_)
    if (std::find(others.begin(), others.end(), e.other) == others.end()) others.push_back(e.other);
  for (const Handle<GameObject>& other : others)
    if (alive()) particleCollision(*this, other.get());
}

// Appends to out without clearing it and returns the number added. The events are those of the
// latest step, as step() empties the list before moving anything.
int ParticleSystem::collisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
  int n = 0;
  for (const auto& e : collisions_)
    if (e.other.get() == other) {
      out.push_back(e);
      ++n;
    }
  return n;
}

// Rate times longest lifetime plus all bursts: rate 10, lifetime 5 and one burst of 30 give 80,
// then 81 with the extra one, limited by maxParticles but not below kPrefilledParticles. Doubles
// keep count times cycles from overflowing an int.
size_t ParticleSystem::peakRoom() const {
  double peak = static_cast<double>(emission.rateOverTime) * std::max(main.startLifetime.min, main.startLifetime.max);
  for (const Burst& b : emission.bursts) peak += static_cast<double>(std::max(0, b.count)) * std::max(1, b.cycles);
  if (!(peak >= 0)) peak = 0;  // a content fault (a NaN lifetime): no estimate
  const double wanted = std::max(std::min(peak + 1.0, static_cast<double>(main.maxParticles)),
                                 static_cast<double>(ParticleBufferSpares::kPrefilledParticles));
  return static_cast<size_t>(wanted);
}

void ParticleSystem::spawn(int count) {
  // If maxParticles was lowered below the current count, the negative difference is taken as no
  // room; existing particles stay.
  const int room = std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  if (count <= 0) return;
  // Room, once, for what the system can hold at its peak (its rate over the longest lifetime and
  // every burst, within the maximum), rather than doubling up to it, and at least a spare's room:
  // the buffer goes to a later system when this one is destroyed, which may need more.
  if (particles_.capacity() < particles_.size() + static_cast<size_t>(count))
    particles_.reserve(std::max(particles_.size() + static_cast<size_t>(count), peakRoom()));
  const bool worldSpace = main.simulationSpace == SimulationSpace::World;
  glm::mat4 toWorld = worldSpace ? transform().localToWorldMatrix() : glm::mat4(1);
  for (int i = 0; i < count; ++i) {
    glm::vec3 pos(0), dir(0, 0, 1);
    if (shape.enabled) {
      switch (shape.shape) {
        case ParticleShape::Cone: {
          float a = rng_.range(0.0f, glm::two_pi<float>());
          // The square root spreads points evenly over the disc, since area grows with r squared:
          // a draw of 0.25 lands at half the radius. Without it they would crowd the centre.
          float r = std::sqrt(rng_.value()) * shape.radius;
          pos = {r * std::cos(a), r * std::sin(a), 0};
          // Tilt grows from the axis to the rim: with angle 30, a particle at half the radius
          // leaves at 15 degrees. A zero radius gives no tilt.
          float spread = shape.radius > 0 ? r / shape.radius : 0;
          float tilt = glm::radians(shape.angle) * spread;
          dir = {std::sin(tilt) * std::cos(a), std::sin(tilt) * std::sin(a), std::cos(tilt)};
          break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
          glm::vec3 d(rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f), rng_.range(-1.0f, 1.0f));
          float len = glm::length(d);
          d = len > 1e-4f ? d / len : glm::vec3(0, 0, 1);
          if (shape.shape == ParticleShape::Hemisphere) d.z = std::abs(d.z);
          // The cube root does for volume what the square root does for the disc: a draw of 0.125
          // gives half the radius.
          pos = d * shape.radius * std::cbrt(rng_.value());
          dir = d;
          break;
        }
        case ParticleShape::Box:
          pos = glm::vec3(rng_.range(-0.5f, 0.5f), rng_.range(-0.5f, 0.5f), rng_.range(-0.5f, 0.5f)) * shape.boxSize;
          dir = {0, 0, 1};
          break;
        case ParticleShape::Point:
          break;
      }
    }
    Particle p;
    // The order of the random draws is part of the result: moving one changes what a fixed
    // randomSeed produces.
    float speed = main.startSpeed.pick(rng_);
    if (worldSpace) {
      p.position = glm::vec3(toWorld * glm::vec4(pos, 1));
      // w = 0 leaves the object's position out of the direction, and normalizing removes its
      // scale, so startSpeed applies in world units.
      p.velocity = glm::normalize(glm::vec3(toWorld * glm::vec4(dir, 0))) * speed;
    } else {
      p.position = pos;
      p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.0001f, main.startLifetime.pick(rng_));
    p.startSize = p.size = main.startSize.pick(rng_);
    p.startColor = p.color = main.startColor;
    p.rotation = main.startRotation.pick(rng_);
    particles_.push_back(p);
  }
}

// Living particles are handled before emission, so a new particle is not moved until the next
// step.
void ParticleSystem::step(float dt) {
  // Age and move what lives.
  glm::vec3 gravity(0, -kGravity * main.gravityModifier, 0);
  // Local particles live in the object's axes, so world-down is turned into them; otherwise the
  // fall would tilt with the object.
  if (main.simulationSpace == SimulationSpace::Local && main.gravityModifier != 0)
    gravity = transform().inverseTransformDirection(gravity);
  collisions_.clear();
  physics::PhysicsWorld* physics = collision.enabled ? world().service<physics::PhysicsWorld>() : nullptr;
  // In place: a particle that lives on is moved down over the dead ones only when some died.
  const glm::vec3 fall = gravity * dt;
  const size_t count = particles_.size();
  // Colour over life from the system's table, made again when the gradient was changed.
  const Gradient& overLife = colorOverLifetime.color;
  if (colorOverLifetime.enabled && count > 0 && !colorTable_.current(overLife)) colorTable_.build(overLife);
  const Curve& sizeOverLife = sizeOverLifetime.size;
  if (sizeOverLifetime.enabled && count > 0 && !sizeTable_.current(sizeOverLife)) sizeTable_.build(sizeOverLife);
  size_t w = 0;
  for (size_t i = 0; i < count; ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    // A dead particle is skipped without advancing w: if B of A, B, C dies, C is copied into slot
    // 1 and the resize below leaves A, C.
    if (p.age >= p.lifetime) continue;
    p.velocity += fall;
    const glm::vec3 before = p.position;
    p.position += p.velocity * dt;
    if (physics) {
      collide(p, before, *physics);
      if (p.age >= p.lifetime) continue;
    }
    float t = p.age / p.lifetime;
    // Computed from the start values each time, so the effect does not build up from step to step.
    p.color = colorOverLifetime.enabled ? p.startColor * colorTable_.evaluate(overLife, t) : p.startColor;
    p.size = sizeOverLifetime.enabled ? p.startSize * sizeTable_.evaluate(sizeOverLife, t) : p.startSize;
    if (w != i) particles_[w] = p;
    ++w;
  }
  particles_.resize(w);

  // Emit.
  if (emitting_) {
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      if (delayLeft_ > 0) return;
      // The part of dt beyond the delay goes to emission: with 0.1 left and dt 0.25, emission runs
      // for 0.15.
      dt = -delayLeft_;
      delayLeft_ = 0;
    }
    time_ += dt;
    if (emission.enabled) {
      // Never more than the system can hold: keeps the carry (and the count) in int range.
      emitCarry_ = std::clamp(emitCarry_ + emission.rateOverTime * dt, 0.0f, static_cast<float>(main.maxParticles));
      // Whole particles are emitted and the fraction carried: at rate 10 and dt 0.25 the carry is
      // 2.5, so 2 come now and 0.5 stays, making 3 next time.
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      if (burstCyclesDone_.size() != emission.bursts.size()) burstCyclesDone_.assign(emission.bursts.size(), 0);
      for (size_t b = 0; b < emission.bursts.size(); ++b) {
        // Every cycle of the burst whose time this cycle has reached and that has not fired yet.
        const Burst& burst = emission.bursts[b];
        while (burstCyclesDone_[b] < std::max(1, burst.cycles)) {
          // Time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2; a long step can fire several
          // at once.
          float at = burst.time + static_cast<float>(burstCyclesDone_[b]) * std::max(0.0001f, burst.repeatInterval);
          if (at > time_) break;
          // Capped at each addition, so repeated bursts cannot push the sum out of int range.
          n = std::min(n + std::max(0, burst.count), std::max(0, main.maxParticles));
          ++burstCyclesDone_[b];
        }
      }
      spawn(n);
    }
    if (time_ >= main.duration) {
      if (main.looping) {
        // The overshoot is saved before restartCycle() zeroes the clock: at duration 5, a time of
        // 5.1 restarts at 0.1. Bursts due within it fire at the next step.
        float over = time_ - main.duration;
        restartCycle();
        time_ = std::min(over, main.duration);
      } else {
        time_ = main.duration;
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty()) state_ = State::Stopped;
}

// Adds four vertices and six indices per particle after whatever out already holds. Positions come
// out in world space for both simulation spaces.
void appendParticleQuads(const ParticleSystem& ps, ParticleRenderMode mode, glm::vec3 cameraRight, glm::vec3 cameraUp,
                         Mesh& out) {
  const bool local = ps.main.simulationSpace == SimulationSpace::Local;
  const glm::mat4& toWorld = ps.transform().localToWorldMatrix();
  if (mode == ParticleRenderMode::HorizontalBillboard) {
    cameraRight = {1, 0, 0};
    cameraUp = {0, 0, 1};
  }
  // With the flat axes above, right +x and up +z, this order of the product points the normal to
  // +y.
  const glm::vec3 normal = glm::normalize(glm::cross(cameraUp, cameraRight));
  const ParticleSystem::TextureSheetAnimation& sheet = ps.textureSheetAnimation;
  // Grow by at least doubling: the scratch meshes this fills are reused every frame, and an exact
  // reserve would reallocate each time the particle count passes its last high.
  auto grow = [](auto& v, size_t needed) {
    if (needed > v.capacity()) v.reserve(std::max(needed, v.capacity() * 2));
  };
  grow(out.vertices, out.vertices.size() + ps.particles().size() * 4);
  grow(out.indices, out.indices.size() + ps.particles().size() * 6);
  for (const Particle& p : ps.particles()) {
    glm::vec3 c = local ? glm::vec3(toWorld * glm::vec4(p.position, 1)) : p.position;
    float h = p.size * 0.5f;
    glm::vec3 r = cameraRight, u = cameraUp;
    if (p.rotation != 0) {
      // Turns both axes within the quad's plane; at 90 degrees right becomes the old up, and up
      // the old right reversed.
      float a = glm::radians(p.rotation), ca = std::cos(a), sa = std::sin(a);
      r = cameraRight * ca + cameraUp * sa;
      u = cameraUp * ca - cameraRight * sa;
    }
    r *= h;
    u *= h;
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    const glm::vec4 uv =
        sheet.enabled ? sheet.tileRect(p.lifetime > 0 ? p.age / p.lifetime : 0.0f) : glm::vec4(0, 0, 1, 1);
    // Corners run bottom left, top left, top right, bottom right; uv holds the left, bottom, right
    // and top edges in x, y, z and w.
    out.vertices.push_back({c - r - u, normal, {uv.x, uv.y}, p.color});
    out.vertices.push_back({c - r + u, normal, {uv.x, uv.w}, p.color});
    out.vertices.push_back({c + r + u, normal, {uv.z, uv.w}, p.color});
    out.vertices.push_back({c + r - u, normal, {uv.z, uv.y}, p.color});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// Fields ----------------------------------------------------------------------------------------

void MinMax::describeFields(FieldVisitor& v) {
  field(v, "min", min);
  field(v, "max", max);
}

void ParticleSystem::Main::describeFields(FieldVisitor& v) {
  field(v, "duration", duration);
  field(v, "looping", looping);
  field(v, "startDelay", startDelay);
  field(v, "startLifetime", startLifetime);
  field(v, "startSpeed", startSpeed);
  field(v, "startSize", startSize);
  field(v, "startRotation", startRotation);
  colorField(v, "startColor", startColor);
  field(v, "gravityModifier", gravityModifier);
  fieldInRange(v, "maxParticles", maxParticles, 0, kMaxParticles);
  field(v, "playOnAwake", playOnAwake);
  field(v, "simulationSpace", simulationSpace);
  field(v, "simulationSpeed", simulationSpeed);
  field(v, "useUnscaledTime", useUnscaledTime);
}

void ParticleSystem::Burst::describeFields(FieldVisitor& v) {
  field(v, "time", time);
  fieldInRange(v, "count", count, 0, kMaxParticles);
  // Zero is accepted here, and step() treats it as one cycle.
  fieldInRange(v, "cycles", cycles, 0, kMaxBurstCycles);
  field(v, "repeatInterval", repeatInterval);
}

void ParticleSystem::Emission::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  fieldInRange(v, "rateOverTime", rateOverTime, 0.0f, kMaxEmissionRate);
  field(v, "bursts", bursts);
}

void ParticleSystem::Shape::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  field(v, "shape", shape);
  field(v, "angle", angle);
  field(v, "radius", radius);
  field(v, "boxSize", boxSize);
}

void ParticleSystem::ColorOverLifetime::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  field(v, "color", color);
}

void ParticleSystem::SizeOverLifetime::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  field(v, "size", size);
}

void ParticleSystem::Collision::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  field(v, "collidesWith", collidesWith);
  field(v, "bounce", bounce);
  field(v, "lifetimeLoss", lifetimeLoss);
  field(v, "sendCollisionMessages", sendCollisionMessages);
}

void ParticleSystem::TextureSheetAnimation::describeFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  fieldInRange(v, "numTilesX", numTilesX, 1, 64);
  fieldInRange(v, "numTilesY", numTilesY, 1, 64);
  // The range does not depend on numTilesY; tileRect() clamps the row to those that exist.
  fieldInRange(v, "rowIndex", rowIndex, 0, 63);
  field(v, "cycles", cycles);
}

// Returns the tile for a life fraction as left, bottom, right, top. With 4 x 2 tiles, row 0, one
// cycle and age01 0.6, column floor(2.4) = 2 gives 0.5, 0.5, 0.75, 1. Row 0 is the one with the
// highest v.
glm::vec4 ParticleSystem::TextureSheetAnimation::tileRect(float age01) const {
  const int nx = std::max(1, numTilesX), ny = std::max(1, numTilesY);
  const int row = std::clamp(rowIndex, 0, ny - 1);
  const float t = std::clamp(age01, 0.0f, 1.0f) * std::max(0.0f, cycles);
  int col = static_cast<int>(std::floor((t - std::floor(t)) * static_cast<float>(nx)));
  if (t > 0 && t == std::floor(t)) col = nx - 1;  // the very end of a cycle shows its last tile
  col = std::clamp(col, 0, nx - 1);
  const float w = 1.0f / static_cast<float>(nx), h = 1.0f / static_cast<float>(ny);
  const float top = 1.0f - static_cast<float>(row) * h;
  return {static_cast<float>(col) * w, top - h, static_cast<float>(col + 1) * w, top};
}

void ParticleSystem::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "main", main);
  field(v, "emission", emission);
  field(v, "shape", shape);
  field(v, "colorOverLifetime", colorOverLifetime);
  field(v, "sizeOverLifetime", sizeOverLifetime);
  field(v, "collision", collision);
  field(v, "textureSheetAnimation", textureSheetAnimation);
  // The seed passes through a signed copy: a value with the top bit set shows as negative but
  // converts back unchanged.
  int64_t seed = static_cast<int64_t>(randomSeed);
  field(v, "randomSeed", seed);
  if (v.isReading()) randomSeed = static_cast<uint64_t>(seed);
  if (v.isReading()) {
    // A negative maximum would give std::clamp in step() an upper bound below its lower one, which
    // is undefined.
    main.maxParticles = std::max(0, main.maxParticles);
    main.duration = std::max(0.0001f, main.duration);
  }
}

void ParticleSystemRenderer::describeFields(FieldVisitor& v) {
  Renderer::describeFields(v);
  field(v, "renderMode", renderMode);
}

}  // namespace engine
