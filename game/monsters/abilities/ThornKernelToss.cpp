/*
 * Throws a handful of kernels around a target and runs each one as a trap after it lands. The toss
 * reads its parameters, picks landing points, instantiates one prefab per point and ends in the
 * same call, so whatever a kernel needs later is handed over by the copied instance data and Init.
 * From then on each kernel drives itself: its update flies it and times it out, and a trigger
 * contact after landing picks the victim. The damage leaves through GiveStatChanges, after the
 * victim has been given the kernel with GlueAbility.
 */
#include "game/monsters/abilities/ThornKernelToss.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/clamped_cast.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/collider.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/kinds/MonsterKinds.h"

namespace hw {

// ThornKernelToss -------------------------------------------------------------------------------------

void ThornKernelToss::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_kernelPrefab", _kernelPrefab);
}

// The parameters have to be read before CreateKernels, which passes the stored values on to the
// kernels.
void ThornKernelToss::OnAbility_Ready() {
  _tossRadius_nearTarg = getParameter_value(*this, "_tossRadius_nearTarg");
  // Each kernel is an object: a count beyond any sensible toss is held to 64.
  _numKernels = std::min(engine::clampedTrunc<int>(getParameter_value(*this, "_numKernels")), kMaxKernels);
  _kernelLifeDuration = getParameter_value(*this, "_kernelLifeDuration");
  // Harm is kept as a negative health change and the monster percentage as a factor: parameters of
  // 40 and 30 are stored as -40 and 0.3.
  _kernelDamage = -getParameter_value(*this, "_kernelDamage");
  _dmgCoeff_ifMonster = getParameter_value(*this, "_dmgCoeff_ifMonster") * 0.01f;
  CreateKernels();
  KillAbility(0, false);
}

// Writes one point more than the kernels asked for, cut to the size of `out`; a negative count is
// treated as zero and leaves just the centre. For 5 kernels, points[0] is the centre and points[1]
// to points[5] are the places to throw at.
size_t ThornKernelToss::landingPoints(engine::World& world, glm::vec3 center, float radius, int numKernels,
                                      std::span<glm::vec3> out) {
  const size_t n = std::min(static_cast<size_t>(std::max(0, numKernels) + 1), out.size());
  std::span<glm::vec3> points = out.first(n);
  std::fill(points.begin(), points.end(), center);
  engine::Random& rnd = engine::Random::shared();
  for (size_t i = 1; i < points.size(); ++i) {
    const float angle = rnd.range(0.0f, glm::two_pi<float>());
    // The square root spreads the points evenly over the disc's area instead of crowding them at
    // the centre: a draw of 0.25 gives half the radius, and the inner half of the radius holds a
    // quarter of the area.
    const float r = radius * std::sqrt(rnd.value());
    points[i] = center + glm::vec3(std::sin(angle) * r, 0.0f, std::cos(angle) * r);
  }
  // Without an active navigation graph the random points stand as they are, with no spacing
  // between them.
  if (auto* nav = world.service<engine::navigation::NavSystem>(); nav && nav->hasActiveGraph())
    nav->spreadPoints(points, radius * 0.5f);
  return n;
}

std::vector<glm::vec3> ThornKernelToss::landingPoints(engine::World& world, glm::vec3 center, float radius,
                                                      int numKernels) {
  std::vector<glm::vec3> points(static_cast<size_t>(std::max(0, numKernels) + 1));
  points.resize(landingPoints(world, center, radius, numKernels, points));
  return points;
}

// With no target, no kernels to throw or no prefab nothing is thrown, and OnAbility_Ready still
// ends the toss.
void ThornKernelToss::CreateKernels() {
  Character* target = cdata()._targetAtBirthTime.get();
  if (!target || _numKernels <= 0) return;
  const engine::content::Template* prefab = mfx::findTemplate(_kernelPrefab, "ThornKernelToss");
  if (!prefab) return;
  const glm::vec3 pivot = mfx::pivotPos(*this);
  engine::GameObject* p = cdata()._ability_pivot.get();
  const glm::vec3 up = p ? p->transform().up() : glm::vec3(0, 1, 0);
  std::array<glm::vec3, kMaxKernels + 1> landing;  // in place: a toss is made in play
  const std::span<const glm::vec3> points(landing.data(), landingPoints(world(), target->transform().position(),
                                                                        _tossRadius_nearTarg, _numKernels, landing));
  // Starts at 1 because points[0] is the target's own position, which gets no kernel.
  for (size_t i = 1; i < points.size(); ++i) {
    glm::vec3 dir = points[i] - pivot;
    // A landing point exactly on the pivot has no direction, and normalizing a zero vector would
    // give NaN, so a fixed forward axis takes its place.
    dir = glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
    engine::GameObject* go = prefab->instantiate(world());
    auto* kernel = go ? go->getComponentInChildren<ThornKernelToss_Kernel>(true) : nullptr;
    if (!kernel) {
      // An instance without the kernel component would have nothing to fly or end it, so it is
      // destroyed and the next point is tried.
      if (go) world().destroy(go);
      continue;
    }
    // The position must be set before Init, which takes the start of the trajectory and the place
    // of the trail from the kernel's transform.
    go->transform().setPosition(pivot);
    go->transform().setRotation(engine::lookRotation(dir, up));
    copy_my_cdata_into_other(kernel->cdata());
    kernel->Init(_kernelDamage, _kernelLifeDuration, _dmgCoeff_ifMonster, points[i], 8.0f);
  }
}

// Kernels already thrown are not touched here; each one ends itself in its own OnSceneRestart.
void ThornKernelToss::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// ThornKernelToss_Kernel ------------------------------------------------------------------------------

void ThornKernelToss_Kernel::describeFields(engine::FieldVisitor& v) {
  StandardProjectile_Abil::describeFields(v);
  engine::field(v, "_flyTrail_prefab", _flyTrail_prefab);
  engine::field(v, "_lingerVfx_prefab", _lingerVfx_prefab);
  engine::field(v, "_hurtVfx_prefab", _hurtVfx_prefab);
}

void ThornKernelToss_Kernel::Init(float dealtDmg_negative, float lifetime, float dmgCoeff_ifMonster,
                                  glm::vec3 destination, float approx_speedPerSec) {
  InitTrajectory(transform().position(), destination, approx_speedPerSec);
  _kernelLifetime = lifetime;
  _dealtDmg_negative = dealtDmg_negative;
  _dmgCoeff_ifMonster = dmgCoeff_ifMonster;
  _birthTime = mfx::now(*this);
  // Opens AbilityUpdate, which does nothing until the trajectory, lifetime and birth time are set.
  _initialised = true;
  // A kernel acts on characters only (never on another volume): it pairs with a volume only when
  // that one acts on volumes (a flying arrow ends on it).
  if (auto* volume = gameObject().getComponent<engine::physics::SphereCollider>()) volume->hearsTriggers = false;
  _flyTrail_instance = mfx::spawn(world(), _flyTrail_prefab, transform().position(), transform().rotation(),
                                  &gameObject(), "ThornKernelToss_Kernel");
  if (engine::GameObject* trail = _flyTrail_instance.get()) trail->transform().setLocalPosition(glm::vec3(0.0f));
}

void ThornKernelToss_Kernel::AbilityUpdate() {
  if (!_initialised) return;
  const float age = mfx::now(*this) - _birthTime;
  // The lifetime counts from the throw, so flight time is part of it: 10 s with a flight of 1.5 s
  // leaves 8.5 s as a trap. A kernel still in the air past its lifetime flies on and ends in the
  // first update that finds it landed.
  if (landed() && age > _kernelLifetime) {
    _timeElapsed = true;
    KillAbility(0);
    Destroy_LingerVfx_ifNeeded();
    return;
  }
  if (!landed()) FlyToDestination(age);
}

void ThornKernelToss_Kernel::OnLanded() {
  const glm::vec3 at = landDestination();
  _lingerVfx_instance = mfx::spawn(world(), _lingerVfx_prefab, at, glm::quat(1, 0, 0, 0), nullptr, "ThornKernel");
  if (engine::GameObject* linger = _lingerVfx_instance.get()) {
    const auto hit = raycastToGround(world(), transform().position(), QuickLayerMask::get().projectileSurface, 10.0f);
    // Tilts the effect from upright to the slope of the ground. A zero normal means there is no
    // slope to follow, and the effect stays upright.
    if (glm::length(hit.normal) > 0.0f)
      linger->transform().setRotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(hit.normal)));
  }
  Core::DelayDisableParticleEmission_WithDestroy(_flyTrail_instance.get(), 0.0f, 0.4f);
}

void ThornKernelToss_Kernel::onTriggerEnter(engine::physics::Collider& other) {
  // Contacts in flight, after the first victim or after the lifetime are dropped.
  if (!landed() || _wasConsumed || _timeElapsed || !isActive()) return;
  // Layer masks hold one bit per layer number, so layer 9 is tested as 1 << 9 = 512.
  const uint32_t bit = 1u << static_cast<uint32_t>(other.gameObject().layer());
  const QuickLayerMask& q = QuickLayerMask::get();
  if ((bit & (q.friendlyToPlayer | q.monster)) == 0) return;
  // Set before the character is examined, so that a stump uses the kernel up too.
  _wasConsumed = true;
  // Set off, it acts on nobody any more, and nothing on a monster listens to volumes: the crowd
  // around a spent kernel costs the physics step nothing.
  if (auto* volume = gameObject().getComponent<engine::physics::SphereCollider>())
    volume->meetsLayers = ~q.monster;
  Character* c = mfx::characterOf(other.gameObject());
  if (!c || dynamic_cast<EmbiterredStump*>(c)) return;  // a stump disarms it unhurt
  c->GlueAbility(*this, 0.0f, 99999999);
  if (engine::GameObject* fx =
          mfx::spawn(world(), _hurtVfx_prefab, transform().position(), transform().rotation(), nullptr, "ThornKernel"))
    Core::DelayDisableParticleEmission_WithDestroy(fx, 2.5f, 0.0f);
  // Reached just when a character is hurt; after a stump the lying effect stays until
  // AbilityUpdate times the kernel out.
  Destroy_LingerVfx_ifNeeded();
}

std::optional<HealthChange_AbilOutput> ThornKernelToss_Kernel::GiveStatChanges(
    const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  if (!victim) return std::nullopt;
  trashcan().insert(victim->id());
  KillAbility(0);
  float h = _dealtDmg_negative;
  // The monster factor is applied before the usual adjustment: with -40 and 0.3 a monster starts
  // from -12, a knight or villager from -40.
  if (dynamic_cast<MonsterCharacter*>(victim)) h *= _dmgCoeff_ifMonster;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

// Both the hit and the timeout come here, and the flag lets just the first of them start the fade.
void ThornKernelToss_Kernel::Destroy_LingerVfx_ifNeeded() {
  if (_willDestroy_LingerVfx) return;
  _willDestroy_LingerVfx = true;
  Core::DelayDisableParticleEmission_WithDestroy(_lingerVfx_instance.get(), 2.0f, 0.0f);
}

void ThornKernelToss_Kernel::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
