// Particle systems, simulated on the CPU as part of the frame (headless like everything else here),
// and their renderer, which draws every particle as a camera-facing quad.
//
// A system plays for `main.duration` seconds (again and again while `main.looping`), emitting
// `emission.rateOverTime` particles a second plus its bursts while `emission.enabled`. Particles
// live `startLifetime` seconds, start with a speed along the shape's direction, a size and a
// colour, fall with `gravityModifier` x 9.81, and take colour and size over their life. Play,
// stop, clear and simulate act on the system and, with `withChildren`, on the systems of its
// active descendants. Randomness comes from the system's own generator, seeded from `randomSeed`
// or, when that is 0, from the shared generator when the system is created.
// Simulation runs in the component's engine update, in game time (or unscaled time when asked).
//
// Collision: with `collision.enabled`, each particle's move in a step is tested against the
// colliders of the world's physics (its service<physics::PhysicsWorld>(), triggers ignored) on the
// layers of `collision.collidesWith`. A particle that hits is put at the hit point, bounces by
// `collision.bounce`, loses `collision.lifetimeLoss` of its lifetime (1 ends it) and, with
// `collision.sendCollisionMessages`, adds an event; after the frame's step `particleCollision`
// is told once per object hit, and collisionEvents(other) lists that step's events with it.
// Without a physics world nothing collides.
//
// Texture sheet: with `textureSheetAnimation.enabled` the texture is a grid of numTilesX x numTilesY
// tiles; every particle shows the tiles of the row `rowIndex` (row 0 at the top of the picture,
// clamped into the grid) from left to right over its life, `cycles` times. A script may change the
// row at any time; quads take it when they are next built.
//
// Content: every public setting is a field under its own name ("main", "emission", "shape",
// "colorOverLifetime", "sizeOverLifetime", "collision", "randomSeed"); values drawn between two
// bounds are records {"min": a, "max": b}; colours are "#rrggbb(aa)" or [r, g, b(, a)].
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace engine {

/// A value drawn uniformly between two bounds (a constant when they are equal).
struct MinMax {
  float min = 0;
  float max = 0;
  MinMax(float constant = 0) : min(constant), max(constant) {}  // NOLINT: constants read naturally
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  float pick(Random& rng) const { return min == max ? min : rng.range(min, max); }
  void describeFields(FieldVisitor& v);
};

enum class SimulationSpace { Local, World };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShape { Cone, Sphere, Hemisphere, Box, Point };

struct Particle {
  glm::vec3 position{0};  ///< in the system's simulation space
  glm::vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  float size = 1;
  glm::vec4 startColor{1};
  glm::vec4 color{1};
  float rotation = 0;  ///< degrees about the view axis
};

/// One particle hitting a collider, in world space.
struct ParticleCollisionEvent {
  glm::vec3 intersection{0};
  glm::vec3 normal{0};
  glm::vec3 velocity{0};  ///< the particle's velocity as it hit
  Handle<GameObject> other;
};

class ParticleSystem : public Component {
 public:
  /// Bounds content may ask for (larger values are a content issue).
  static constexpr int kMaxParticles = 100000;
  static constexpr int kMaxBurstCycles = 1000000;
  static constexpr float kMaxEmissionRate = 1e6f;

  struct Main {
    float duration = 5;
    bool looping = true;
    float startDelay = 0;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    MinMax startRotation{0};
    glm::vec4 startColor{1};
    float gravityModifier = 0;
    int maxParticles = 1000;
    bool playOnAwake = true;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    void describeFields(FieldVisitor& v);
  } main;

  struct Burst {
    float time = 0;
    int count = 10;
    int cycles = 1;
    float repeatInterval = 0.01f;
    void describeFields(FieldVisitor& v);
  };
  struct Emission {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    void describeFields(FieldVisitor& v);
  } emission;

  struct Shape {
    bool enabled = true;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;  ///< cone half-angle, degrees
    float radius = 1;
    glm::vec3 boxSize{1};
    void describeFields(FieldVisitor& v);
  } shape;

  struct ColorOverLifetime {
    bool enabled = false;
    Gradient color;
    void describeFields(FieldVisitor& v);
  } colorOverLifetime;

  struct SizeOverLifetime {
    bool enabled = false;
    Curve size = Curve::constant(1);
    void describeFields(FieldVisitor& v);
  } sizeOverLifetime;

  struct Collision {
    bool enabled = false;
    uint32_t collidesWith = 0xffffffffu;  ///< layer mask
    float bounce = 0;                     ///< share of the velocity kept, reflected
    float lifetimeLoss = 0;               ///< share of the lifetime lost per hit (1: the particle dies)
    bool sendCollisionMessages = false;
    void describeFields(FieldVisitor& v);
  } collision;

  struct TextureSheetAnimation {
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    int rowIndex = 0;
    float cycles = 1;
    void describeFields(FieldVisitor& v);
    /// The texture rectangle (u0, v0, u1, v1; v up) of the tile a particle at `age01` of its life
    /// shows.
    glm::vec4 tileRect(float age01) const;
  } textureSheetAnimation;

  uint64_t randomSeed = 0;

  /// Told after a step with particle hits, once per object hit (see collisionEvents).
  Multicast<void(ParticleSystem&, GameObject* other)> particleCollision;
  /// Appends the last step's hits with `other` to `out`; returns how many were appended.
  int collisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const;

  ParticleSystem() = default;
  ~ParticleSystem() override;
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  void describeFields(FieldVisitor& v) override;

  // Control -----------------------------------------------------------------------------------
  void play(bool withChildren = true);
  /// Stops emitting; existing particles live out their lives unless `behavior` clears them.
  void stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void pause(bool withChildren = true);
  /// Removes every live particle (the play state is kept).
  void clear(bool withChildren = true);
  /// Fast-forwards by `t` seconds (from time 0 with no particles when `restart`). A playing system
  /// keeps playing from there; a stopped or paused one is left paused at that time.
  void simulate(float t, bool withChildren = true, bool restart = true);
  /// Emits `count` particles now (also while stopped), up to the maximum.
  void emit(int count);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  /// Has particles or is still emitting (with the systems of active descendants when asked).
  bool isAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  /// Advances the simulation by `dt` seconds (what the engine update does each frame).
  void advance(float dt);

 protected:
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onCreated() override;
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;
  void onDestroyed() override;

 private:
  enum class State { Stopped, Playing, Paused };
  /// Calls `f` with this system and, with `withChildren`, every live system on the active objects
  /// of its hierarchy (this one first when it is not among them), in hierarchy order.
  template <class F>
  void forFamily(bool withChildren, F&& f);
  template <class F>
  static void forActiveSystems(GameObject& object, F& f);
  void restartCycle();
  void spawn(int count);
  /// The room a particle list gets for the system's peak (its rate over the longest lifetime and
  /// every burst, within the maximum), and at least a prefilled spare's.
  size_t peakRoom() const;
  void step(float dt);
  /// Tests the particle's move from `before` (simulation space) against the colliders and
  /// applies a hit (position, bounce, lifetime loss, event).
  void collide(Particle& p, glm::vec3 before, physics::PhysicsWorld& physics);
  void sendCollisions();

  std::vector<ParticleCollisionEvent> collisions_;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  float emitCarry_ = 0;
  std::vector<int> burstCyclesDone_;
  std::vector<Particle> particles_;
  GradientTable colorTable_;  // colorOverLifetime.color's, made again when it changes
  CurveTable sizeTable_;      // sizeOverLifetime.size's, the same
  Random rng_;
};

/// The buffers of a world's destroyed particle systems, kept for the systems made later in that
/// world: effects come and go all through play, and each new system would otherwise grow its
/// particle list again from nothing. Only storage moves between systems (every buffer handed out is
/// empty), never particles. A world service (`world.service<ParticleBufferSpares>()`): made with the
/// world by whoever sets up its services and destroyed before the world; without it every system
/// keeps its own buffers.
///
/// It starts with `prefilled` spares already made, each with room for kPrefilledParticles
/// particles and kPrefilledBursts bursts: the first effects of a play (the first fights, the first
/// abilities) then take those instead of allocating in their frames. The figures cover the effects
/// of the shipped scenes (their systems hold up to ~130 particles at their peak; up to about 36 play
/// at once in a crowded fight at the highest difficulty) for ~0.65 MB made once when the world is
/// set up. A system that finds no spare makes its buffers at least that large, so that every buffer
/// it later lends serves any shipped system.
class ParticleBufferSpares {
 public:
  struct Buffers {
    std::vector<Particle> particles;
    std::vector<int> burstCyclesDone;
    std::vector<ParticleCollisionEvent> collisions;
  };
  /// Spares kept at most (more are freed).
  static constexpr size_t kMaxSpares = 65536;
  /// Spares made with the service, and the room of each (see above).
  static constexpr size_t kPrefilled = 64;
  static constexpr size_t kPrefilledParticles = 128;
  static constexpr size_t kPrefilledBursts = 4;

  explicit ParticleBufferSpares(World& world, size_t prefilled = kPrefilled);
  ~ParticleBufferSpares();
  ParticleBufferSpares(const ParticleBufferSpares&) = delete;
  ParticleBufferSpares& operator=(const ParticleBufferSpares&) = delete;

  /// Moves a spare into `out` (its lists empty); false when there is none. With `particles`, the
  /// least roomy spare with room for that many particles, else the roomiest there is: a system
  /// that needs more than a prefilled spare's room takes one that has grown to it before.
  bool take(Buffers& out, size_t particles = 0);
  /// Keeps the storage of `buffers` (their contents are dropped).
  void give(Buffers&& buffers);
  /// Makes the storage of `systems` more systems alive at once, for a crowd that comes together
  /// (effects shown over many monsters at a time): as many spares of the prefilled room, and for
  /// their colour-over-lifetime gradients key lists with room for kPreparedGradientKeys keys,
  /// which the effects' builds take before making lists of their own.
  void prepareSystems(size_t systems);
  static constexpr size_t kPreparedGradientKeys = 4;  // the shipped effects' gradients have 2 to 4
  size_t spareCount() const { return count_; }

 private:
  /// Spares by the room of their particle list: class c holds capacities of bit width c.
  static constexpr size_t kClasses = 33;
  static size_t roomClass(size_t capacity);
  World& world_;
  std::vector<Buffers> spares_[kClasses];
  size_t count_ = 0;
};

enum class ParticleRenderMode { Billboard, HorizontalBillboard };

/// Draws the particle system on the same object.
class ParticleSystemRenderer : public Renderer {
 public:
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  void describeFields(FieldVisitor& v) override;
};

/// Appends one quad per particle of `ps` to `out` in world space, facing a camera whose right and
/// up axes are given, with the particle's colour in the vertices.
void appendParticleQuads(const ParticleSystem& ps, ParticleRenderMode mode, glm::vec3 cameraRight, glm::vec3 cameraUp,
                         Mesh& out);

}  // namespace engine
