/*
 * Both abilities here split their work between a per-frame sequence and GiveStatChanges. The
 * sequence sweeps a sphere with sphereGlue, which collects the characters in reach in _found and
 * glues the ability to them; GiveStatChanges then answers for the current target with a health
 * change or with nothing. The zone links the two halves through its sets of who entered and who
 * quit, and the aura through trashcan(), which holds the ids already hit. A scene restart stops
 * the sequence before it kills the ability.
 */
#include "game/monsters/abilities/DespairAbilities.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {

/// The surfaces a ground search below a character's feet meets.
uint32_t groundMask() {
  return QuickLayerMask::get().projectileSurface | QuickLayerMask::bit("Collider to sample NavMesh");
}

/// The ground below the character's feet (its position without a feet point), at most 10 m away.
glm::vec3 groundBelow(engine::World& world, const Character& c) {
  engine::Transform* feet = c.feet_Transf();
  const glm::vec3 from = feet ? feet->position() : c.transform().position();
  return CharacterAbility::raycastToGround(world, from, groundMask(), 10.0f).point;
}

// Passed to sphereGlue with an interval of 0; the count is high because the abilities end by their
// own clocks, not by running out of ticks.
constexpr int32_t kManyTicks = 99999;

}  // namespace

// DespairZone ------------------------------------------------------------------------------------------

void DespairZone::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "DespairZoneVFX", DespairZoneVFX);
  engine::field(v, "MudParentVFX", MudParentVFX);
  engine::field(v, "delayKill_waitVfx", delayKill_waitVfx);
  engine::field(v, "slowDownPercent", slowDownPercent);
  engine::field(v, "aliveTimeSeconds", aliveTimeSeconds);
  engine::field(v, "range", range);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "scaleMultiplier", scaleMultiplier);
  engine::field(v, "effectMultiplier", effectMultiplier);
}

void DespairZone::OnAbility_Ready() {
  // On the ground below the target the monster cast it at; the aimed spot when it has none.
  const Character* target = cdata()._targetAtBirthTime.get();
  _center = target ? groundBelow(world(), *target) : cdata()._aimedSpot;
  transform().setPosition(_center);
  despairZoneInstance = mfx::spawn(world(), DespairZoneVFX, _center, glm::quat(1, 0, 0, 0), nullptr, "DespairZone");
  // The scale affects only the look: 4 * 1.3 * 0.15 gives 0.78 with the default fields, while
  // zonePass searches with the plain range of 4.
  if (engine::GameObject* fx = despairZoneInstance.get())
    fx->transform().setLocalScale(glm::vec3(range * effectMultiplier * scaleMultiplier));
  // The mud particles get the zone's own duration; a missing object, child or particle system just
  // skips this.
  if (engine::GameObject* mud = MudParentVFX.get())
    if (engine::GameObject* first = mud->child(0))
      if (auto* ps = first->getComponent<engine::ParticleSystem>()) ps->main.startLifetime = engine::MinMax(aliveTimeSeconds);
  startSequence(zoneSequence(this));
}

// The time is counted from bournTime, not from the first pass, so the frame waited at the start is
// part of aliveTimeSeconds.
engine::Sequence DespairZone::zoneSequence(DespairZone* self) {
  co_await engine::NextFrame{};
  while (mfx::now(*self) - self->bournTime() < self->aliveTimeSeconds) {
    self->zonePass();
    co_await engine::NextFrame{};
  }
  // Only the speed change is taken back here. Those still inside when the time runs out are not
  // put in playersQuitZone, so they get no heal.
  self->playersInsideZone.forEachLive([self](Character& c) { self->removeSpeedChange(c); });
  self->KillAbility(self->delayKill_waitVfx);
}

// Finds who crossed the edge by comparing this frame's _found with the set kept from the frame
// before. With A and B inside before and B and C found now, A goes to the quit set, C to the
// entered set, and B to neither.
void DespairZone::zonePass() {
  engine::GameObject* fx = despairZoneInstance.get();
  const glm::vec3 at = fx ? fx->transform().position() : _center;
  sphereGlue(*this, _found, at, range, QuickLayerMask::get().player_villager, 0.0f, kManyTicks);
  playersInsideZone.forEachLive([this](Character& c) {
    if (std::find(_found.begin(), _found.end(), &c) == _found.end()) playersQuitZone.insert(&c);
  });
  for (Character* c : _found)
    if (!playersInsideZone.contains(c)) playersEnteredZone.insert(c);
  // Must come after both comparisons, which need the previous frame's set.
  playersInsideZone.assign(_found);
}

// The erase tells whether this zone's change is still on the character, so a second call for the
// same one leaves its stats alone.
void DespairZone::removeSpeedChange(Character& c) {
  if (!_speedChanged.erase(&c)) return;
  c.character_stats().Rmv_a_tempChange(*this, StatName::movement_speed);
}

// Each crossing is used up by the call that answers it: with the default field, -35 on entering
// and +35 on leaving. Someone who enters and leaves before being asked gets the blow on one call
// and the heal on the next.
std::optional<HealthChange_AbilOutput> DespairZone::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  if (!c) return std::nullopt;
  if (playersEnteredZone.erase(c)) {
    // The stat is changed only when the character is new to _speedChanged, so the slow-down cannot
    // stack.
    if (_speedChanged.insert(c))
      c->character_stats().Add_a_tempChange(*this, StatName::movement_speed, slowDownPercent, -1.0f);
    return HealthChange_AbilOutput(percent_dmg, true);
  }
  if (playersQuitZone.erase(c)) {
    removeSpeedChange(*c);
    return HealthChange_AbilOutput(-percent_dmg, true);
  }
  return std::nullopt;
}

// Calls Rmv_a_tempChange directly because removeSpeedChange would erase from the very set being
// walked; the set is emptied afterwards.
void DespairZone::OnAbilityDestroy() {
  // Nobody keeps this zone's speed change once it is gone, whatever stage it ended in.
  _speedChanged.forEachLive([this](Character& c) { c.character_stats().Rmv_a_tempChange(*this, StatName::movement_speed); });
  _speedChanged.clear();
  if (engine::GameObject* fx = despairZoneInstance.get()) world().destroy(fx);
}

void DespairZone::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// DespairAura ------------------------------------------------------------------------------------------

void DespairAura::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "sphereVFX", sphereVFX);
  engine::field(v, "hitFX", hitFX);
  engine::field(v, "startRadius", startRadius);
  engine::field(v, "expandSpeed", expandSpeed);
  engine::field(v, "lifeTimeSeconds", lifeTimeSeconds);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "scaleDevider", scaleDevider);
}

void DespairAura::OnAbility_Ready() {
  const Character* target = cdata()._targetAtBirthTime.get();
  if (!target) {
    // Nothing to grow under: the aura ends at once rather than sit idle.
    KillAbility(0, true);
    return;
  }
  _center = groundBelow(world(), *target);
  transform().setPosition(_center);
  sphereInstance = mfx::spawn(world(), sphereVFX, _center, glm::quat(1, 0, 0, 0), nullptr, "DespairAura");
  // Set before the sequence starts, since the sequence only adds to it.
  _radius = startRadius;
  startSequence(auraSequence(this));
}

// With the default fields the radius grows from 1 by 2 m/s for 3 s, to about 7 m, and the sphere's
// scale ends near 7 / 1.3235 = 5.29. The age is tested first, so the last frame neither grows nor
// glues.
engine::Sequence DespairAura::auraSequence(DespairAura* self) {
  for (;;) {
    if (mfx::now(*self) - self->bournTime() >= self->lifeTimeSeconds) {
      self->fadeSphere();
      self->KillAbility(0);
      co_return;
    }
    self->_radius += self->expandSpeed * static_cast<float>(self->world().clock().deltaTime);
    engine::GameObject* sphere = self->sphereInstance.get();
    // A divider of 0 leaves the sphere's scale as it is; the search radius still grows.
    if (sphere && self->scaleDevider != 0.0f) sphere->transform().setLocalScale(glm::vec3(self->_radius / self->scaleDevider));
    const glm::vec3 at = sphere ? sphere->transform().position() : self->_center;
    sphereGlue(*self, self->_found, at, self->_radius, QuickLayerMask::get().player_villager, 0.0f, kManyTicks);
    co_await engine::NextFrame{};
  }
}

std::optional<HealthChange_AbilOutput> DespairAura::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // The id goes in on the first hit and the insert fails on later ones, so a character that stays
  // glued gets neither a second blow nor a second effect.
  if (!c || !trashcan().insert(c->id())) return std::nullopt;
  if (engine::GameObject* fx = mfx::spawn(world(), hitFX, mfx::chestPos(*c), glm::quat(1, 0, 0, 0), nullptr, "DespairAura"))
    world().destroy(fx, 5.0f);
  return HealthChange_AbilOutput(percent_dmg, true);
}

void DespairAura::fadeSphere() {
  Core::DelayDisableParticleEmission_WithDestroy(sphereInstance.get(), 0.0f, 10.0f);
  // Clears the handle so that the call from OnAbilityDestroy does not fade the same sphere again.
  sphereInstance.reset();
}

void DespairAura::OnAbilityDestroy() {
  // Ended early (a scene restart): the sphere fades as it would have at the end of its life.
  fadeSphere();
}

void DespairAura::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
