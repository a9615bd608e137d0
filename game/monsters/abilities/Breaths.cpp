/*
 * Breath attacks run as per-frame sequences that find characters, glue the ability to them and
 * leave the health change to GiveStatChanges. Both fire jets first call readyJet, then each frame
 * realign the jet with the owner, narrow a sphere search down to a strip and end once age() passes
 * breathDurationSeconds. They differ in who keeps the hit rate: LavaBreath runs its own timer and
 * hands out one hit per check, while DoomBreath leaves it to the glue's tick interval.
 * StinkyBreath instead widens a search sphere until it reaches waveRadius, and a set of served
 * characters keeps its damage to one hit each.
 */
#include "game/monsters/abilities/Breaths.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
constexpr int32_t kManyTicks = 99999;
constexpr int32_t kVeryManyTicks = 999999;

// The effect stays where the chest was at the moment of the hit and is removed after 2 s.
void flashAt(engine::World& world, const mfx::TemplateRef& ref, const Character& c, const char* who) {
  if (engine::GameObject* fx = mfx::spawn(world, ref, mfx::chestPos(c), glm::quat(1, 0, 0, 0), nullptr, who))
    world.destroy(fx, 2.0f);
}
}  // namespace

// The jet -------------------------------------------------------------------------------------------------

void BreathJet_Abil::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "breathEff", breathEff);
  engine::field(v, "hitEffect", hitEffect);
  engine::field(v, "flameDistance", flameDistance);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "breathDurationSeconds", breathDurationSeconds);
  engine::field(v, "radiusMultipier", radiusMultipier);
  engine::field(v, "invervalHits", invervalHits);
  engine::field(v, "scaleMultiplier", scaleMultiplier);
}

// With the jet at the origin facing +z, radius 0.9 and distance 5, a chest at (0.5, 1, 2) flattens
// to (0.5, 0, 2): it is 0.5 off the axis and about 2.06 away, so it is inside. Length is measured
// straight from the mouth and not along the axis, so the far end of the strip is an arc.
bool BreathJet_Abil::insideStrip(glm::vec3 origin, glm::vec3 forward, glm::vec3 chest, float radius, float distance) {
  glm::vec3 v = chest - origin;
  v.y = 0.0f;
  const float len = glm::length(v);
  if (len == 0.0f) return true;  // at the jet's mouth
  const float fl = glm::length(forward);
  if (!(fl > 0.0f)) return false;
  if (glm::dot(v, forward) < 0.0f) return false;  // behind the jet
  // Rounding can push the cosine slightly past 1; the clamp, and the max below, keep the square
  // root from seeing a negative number.
  const float cosA = std::clamp(glm::dot(v, forward) / (len * fl), -1.0f, 1.0f);
  const float sideways = len * std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));  // |v| sin(angle)
  if (sideways > radius) return false;
  return len <= distance;
}

// If the jet object failed to spawn or is gone, the pivot and the last known direction keep the
// fire test working.
glm::vec3 BreathJet_Abil::jetOrigin() const {
  if (engine::GameObject* j = breathInstance.get()) return j->transform().position();
  return mfx::pivotPos(*this);
}

glm::vec3 BreathJet_Abil::jetForward() const {
  if (engine::GameObject* j = breathInstance.get()) return j->transform().forward();
  return _forward;
}

float BreathJet_Abil::age() const { return mfx::now(*this) - bournTime(); }

bool BreathJet_Abil::CharacterInsideFire(const Character& victim) const {
  return insideStrip(jetOrigin(), jetForward(), mfx::chestPos(victim), flameRadius, flameDistance);
}

// _forward changes only when the owner exists and has a usable direction, so a jet that loses its
// owner keeps pointing the way it did.
void BreathJet_Abil::followOwner() {
  if (Character* o = _owner()) {
    glm::vec3 f = o->transform().forward();
    if (glm::length(f) > 0.0f) _forward = glm::normalize(f);
  }
  if (engine::GameObject* j = breathInstance.get()) {
    j->transform().setPosition(mfx::pivotPos(*this));
    j->transform().setRotation(engine::lookRotation(_forward, glm::vec3(0, 1, 0)));
  }
}

void BreathJet_Abil::readyJet() {
  flameRadius *= radiusMultipier;
  breathInstance = mfx::spawn(world(), breathEff, mfx::pivotPos(*this), glm::quat(1, 0, 0, 0), nullptr, "Breath");
  followOwner();
  if (engine::GameObject* j = breathInstance.get()) j->transform().setLocalScale(glm::vec3(flameDistance * scaleMultiplier));
}

void BreathJet_Abil::findCandidates() {
  // This sphere is only a coarse pick that also takes in characters beside and behind the jet;
  // CharacterInsideFire makes the decision.
  CheckCharsBySphere(_found, world(), jetOrigin(), flameDistance, QuickLayerMask::get().monsterProjectileAbil, true);
}

void BreathJet_Abil::showHit(const Character& c) { flashAt(world(), hitEffect, c, "Breath"); }

void BreathJet_Abil::fadeJet() {
  Core::DelayDisableParticleEmission_WithDestroy(breathInstance.get(), 0.0f, 3.0f);
  // Dropping the handle keeps a later call, such as the one from OnAbilityDestroy after a normal
  // end, from finding the same jet and fading it again.
  breathInstance.reset();
}

void BreathJet_Abil::OnAbilityDestroy() {
  // Ended early (a scene restart): the jet fades as at the end of the breath.
  fadeJet();
}

void BreathJet_Abil::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// LavaBreath ---------------------------------------------------------------------------------------------

void LavaBreath::OnAbility_Ready() {
  readyJet();
  if (engine::GameObject* j = breathInstance.get())
    breathCollider = engine::Handle<engine::Component>(j->getComponentInChildren<engine::physics::BoxCollider>(true));
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence LavaBreath::AbilityUpdate_crtn(LavaBreath* self) {
  // The timer starts at the game time, so the first check runs on the first step.
  float timer = mfx::now(*self);
  for (;;) {
    self->followOwner();
    if (timer > self->invervalHits) {
      // Hits not collected since the last check are dropped, so they cannot pile up on one
      // character.
      self->victims.clear();
      self->findCandidates();
      for (Character* c : self->_found)
        if (self->CharacterInsideFire(*c)) {
          c->GlueAbility(*self, 0.0f, kVeryManyTicks);
          // Membership is permission for one hit, which GiveStatChanges uses up. Without it, the
          // zero-interval glue could damage on every tick.
          self->victims.insert(c);
          self->showHit(*c);
        }
      timer = 0.0f;
    }
    // The end is tested after the hit check, so a check that falls due on the last frame still
    // counts.
    if (self->age() > self->breathDurationSeconds) {
      self->fadeJet();
      self->KillAbility(0);
      co_return;
    }
    timer += self->world().clock().deltaTime;
    co_await engine::NextFrame{};
  }
}

std::optional<HealthChange_AbilOutput> LavaBreath::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // Erasing succeeds once per insertion, so further ticks before the next check return nothing.
  if (!c || !victims.erase(c)) return std::nullopt;
  return HealthChange_AbilOutput(percent_dmg, true);
}

// DoomBreath ---------------------------------------------------------------------------------------------

void DoomBreath::OnAbility_Ready() {
  readyJet();
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence DoomBreath::AbilityUpdate_crtn(DoomBreath* self) {
  for (;;) {
    self->followOwner();
    self->findCandidates();
    // Whoever was glued and is not inside the jet now (also one that left the search sphere) is
    // unglued; whoever is inside is glued on its schedule.
    CharSet& glued = self->_glued;
    glued.dropGone();
    // Going backwards keeps the remaining indices valid while entries are erased.
    for (size_t i = glued.size(); i-- > 0;) {
      Character* c = glued.handles()[i].get();
      // Being in the strip is not enough: the character must also be in this frame's search
      // result, so one that the search no longer returns is released too.
      const bool stillInside =
          c && std::find(self->_found.begin(), self->_found.end(), c) != self->_found.end() && self->CharacterInsideFire(*c);
      if (!stillInside && c) {
        c->UnGlueAbility_manual(*self);
        glued.erase(c);
      }
    }
    for (Character* c : self->_found) {
      if (self->CharacterInsideFire(*c)) {
        // insert is true only for a newcomer, so a character is glued on entering and its tick
        // schedule is left alone while it stays inside.
        if (glued.insert(c)) c->GlueAbility(*self, self->invervalHits, kVeryManyTicks);
      } else {
        c->UnGlueAbility_manual(*self);
      }
    }
    if (self->age() > self->breathDurationSeconds) {
      self->fadeJet();
      self->KillAbility(0);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

std::optional<HealthChange_AbilOutput> DoomBreath::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  if (!c) return std::nullopt;
  // The flash belongs here because the glue's schedule, not the sequence, decides when a hit
  // happens.
  showHit(*c);
  return HealthChange_AbilOutput(percent_dmg, true);
}

// StinkyBreath -------------------------------------------------------------------------------------------

void StinkyBreath::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "stinkyWaveEffect", stinkyWaveEffect);
  engine::field(v, "waveRadius", waveRadius);
  engine::field(v, "waveExpandSpeed", waveExpandSpeed);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "stunTimeSeconds", stunTimeSeconds);
  engine::field(v, "sizeDevider", sizeDevider);
}

void StinkyBreath::OnAbility_Ready() {
  // The centre is taken once and the ring has no parent, so the wave does not follow a moving
  // caster.
  _center = mfx::pivotPos(*this);
  stinkyWaveInstance = mfx::spawn(world(), stinkyWaveEffect, _center, glm::quat(1, 0, 0, 0), nullptr, "StinkyBreath");
  _radius = 0.0f;
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence StinkyBreath::AbilityUpdate_crtn(StinkyBreath* self) {
  std::array<Character*, CharSet::kInPlace * 4> ignore{};
  while (self->_radius < self->waveRadius) {
    engine::GameObject* ring = self->stinkyWaveInstance.get();
    // The scale makes the visible ring match the search radius: a radius of 5 over 11.83 gives
    // about 0.42.
    if (ring && self->sizeDevider != 0.0f) ring->transform().setLocalScale(glm::vec3(self->_radius / self->sizeDevider));
    const glm::vec3 at = ring ? ring->transform().position() : self->_center;
    size_t n = 0;
    self->_gluedChars.forEachLive([&](Character& c) {
      // Characters beyond the array's capacity are simply not ignored; they may be glued again,
      // but _trashCan still prevents a second loss.
      if (n < ignore.size()) ignore[n++] = &c;
    });
    CheckCharsBySphere(self->_found, self->world(), at, self->_radius, QuickLayerMask::get().friendlyToPlayer, true,
                       std::span<Character* const>(ignore.data(), n));
    for (Character* c : self->_found) c->GlueAbility(*self, 0.0f, kManyTicks);
    self->_gluedChars.assign(self->_found);
    // Growth depends on frame time: at 8 units per second the default radius of 5 is reached after
    // about 0.63 s.
    self->_radius += self->world().clock().deltaTime * self->waveExpandSpeed;
    co_await engine::NextFrame{};
  }
  self->KillAbility(2.5f);
}

std::optional<HealthChange_AbilOutput> StinkyBreath::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // insert fails for a character already served, which is what makes the damage happen once
  // however often it is glued.
  if (!c || !_trashCan.insert(c)) return std::nullopt;
  return HealthChange_AbilOutput(percent_dmg, true);
}

void StinkyBreath::OnAbilityDestroy() {
  if (engine::GameObject* ring = stinkyWaveInstance.get()) world().destroy(ring);
}

void StinkyBreath::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
