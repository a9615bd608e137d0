/*
 * Flies monster projectiles and applies what they do on landing. Three kinds share one lobbed
 * flight: launch() spawns the glob and starts a per-frame sequence, which on arrival or contact
 * hands over to the kind's own burst(). Another ball hops between victims under its own sequence,
 * and a further projectile is only watched for age while its collisions are reported from outside.
 * Effects on characters go through a sphere sweep that glues the ability to those found, after
 * which GiveStatChanges answers for each of them. The sweeps reuse _found as scratch space, so a
 * result needed later must be copied out before the next sweep.
 */
#include "game/monsters/abilities/Spits.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/abilities/InertAbilities.h"

namespace hw {

namespace {
constexpr int32_t kManyTicks = 99999;
constexpr int32_t kVeryManyTicks = 999999;
/// A lobbed flight that never arrives (a speed of 0 in a template) ends at this age.
constexpr float kFlightSafetyAge = 30.0f;

// Steps at most maxStep and never overshoots: from x = 0 to x = 10 with a step of 3 gives 3, while
// a step of 12 gives exactly 10. SpitFlight::Move relies on that exact landing. The zero-length
// test avoids a division by zero, and the negated comparison also sends a NaN length to the
// target.
glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  if (!(len > maxStep) || len == 0.0f) return to;
  return from + d / len * maxStep;
}

// Turns the local +Z axis to the world's up, which lays the puddle effect flat on the ground.
glm::quat faceUp() { return glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)); }

// Passes null through, so it can wrap a spawn that may have produced nothing.
engine::GameObject* named(engine::GameObject* go, const char* name) {
  if (go) go->setName(name);
  return go;
}
}  // namespace

// The flight --------------------------------------------------------------------------------------------

bool SpitFlight::Move(glm::vec3 aim, float speed, float dt) {
  // The velocity is really an offset added to the aim. It starts pointing up, so the spit first
  // heads for a point above its goal and curves down as the offset shrinks. Each frame adds the
  // step just made, at most speed * dt, and then takes off twice that, so the offset loses at
  // least speed * dt. From a length of 5 at speed 10 it is gone within about 0.5 s, and the rest
  // of the flight is straight.
  const glm::vec3 p0 = pos;
  pos = moveTowards(pos, aim + velocity, speed * dt);
  velocity += pos - p0;
  velocity = moveTowards(velocity, glm::vec3(0.0f), 2.0f * speed * dt);
  // The exact comparison works because moveTowards returns the aim itself on the last step, once
  // the offset is zero.
  return glm::distance(pos, aim) != 0.0f;
}

void LobbedSpit_Abil::launch(const mfx::TemplateRef& globTemplate, const char* name, glm::vec3 aim) {
  _aim = aim;
  _flight.pos = mfx::pivotPos(*this);
  // This lift makes the arc: the first step heads for a point 5 units above the aim.
  _flight.velocity = glm::vec3(0, 5, 0);
  _glob = named(mfx::spawn(world(), globTemplate, _flight.pos, glm::quat(1, 0, 0, 0), nullptr, name), name);
  AutoKillAfter(kFlightSafetyAge);
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence LobbedSpit_Abil::AbilityUpdate_crtn(LobbedSpit_Abil* self) {
  for (;;) {
    const float dt = self->world().clock().deltaTime;
    const bool flying = self->_flight.Move(self->_aim, self->speed(), dt);
    // The glob only shows the flight; _flight.pos is the real position, so the spit still flies
    // and bursts when no glob was spawned.
    if (engine::GameObject* g = self->_glob.get()) g->transform().setPosition(self->_flight.pos);
    self->afterStep(dt);
    // Arrival is tested before contact, so a spit that reaches its aim bursts there even with
    // nobody near. Finding anyone in the contact sphere ends the flight early, at the current
    // position.
    if (!flying) break;
    CheckCharsBySphere(self->_found, self->world(), self->_flight.pos, self->contactRadius(), self->contactMask(), true);
    if (!self->_found.empty()) break;
    co_await engine::NextFrame{};
  }
  // The burst runs as a sequence of its own and reads the landing point from _flight.pos, which
  // nothing moves after this.
  self->startSequence(self->burst());
}

void LobbedSpit_Abil::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// PoisonSpittle -----------------------------------------------------------------------------------------

void PoisonSpittle::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_vfx_splash", _vfx_splash);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "splashRadius", splashRadius);
  engine::field(v, "flyingSpeed", flyingSpeed);
  engine::field(v, "spitRadiusUnits", spitRadiusUnits);
}

uint32_t PoisonSpittle::contactMask() const { return QuickLayerMask::get().friendlyToPlayer; }

void PoisonSpittle::OnAbility_Ready() { launch(_vfx_prefab, "Poison Spittle", cdata()._aimedSpot); }

engine::Sequence PoisonSpittle::burst() {
  const glm::vec3 at = _flight.pos;
  _vfx_splash_instance = mfx::spawn(world(), _vfx_splash, at, glm::quat(1, 0, 0, 0), nullptr, "PoisonSpittle");
  // The scale is half the splash radius: a radius of 3 gives 1.5.
  if (engine::GameObject* s = _vfx_splash_instance.get()) s->transform().setLocalScale(glm::vec3(splashRadius * 0.5f));
  sphereGlue(*this, _found, at, splashRadius, QuickLayerMask::get().friendlyToPlayer, 0.0f, kManyTicks);
  // The ability stays for one more frame after gluing, which leaves the glued characters a chance
  // to ask for their change before it ends.
  co_await engine::NextFrame{};
  KillAbility(0, false);
}

std::optional<HealthChange_AbilOutput> PoisonSpittle::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // The glue allows many ticks, so this set of ids is what limits the damage: insert fails for an
  // id already in it, and later calls for that character give nothing.
  if (!c || !trashcan().insert(c->id())) return std::nullopt;  // once each
  return HealthChange_AbilOutput(percent_dmg, true);
}

void PoisonSpittle::OnAbilityDestroy() {
  // burst() leaves the glob in place, so it is removed here whether the spit landed or was ended
  // in flight. Both objects outlast the ability by 3 s.
  if (engine::GameObject* g = _glob.get()) world().destroy(g, 3.0f);
  if (engine::GameObject* s = _vfx_splash_instance.get()) world().destroy(s, 3.0f);
}

// SolarSpittle ------------------------------------------------------------------------------------------

void SolarSpittle::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "lightEffect", lightEffect);
  engine::field(v, "splashEffect", splashEffect);
  engine::field(v, "splashPuddleEffect", splashPuddleEffect);
  engine::field(v, "puddleEffect", puddleEffect);
  engine::field(v, "splashRadius", splashRadius);
  engine::field(v, "puddleRadius", puddleRadius);
  engine::field(v, "flyingSpeed", flyingSpeed);
  engine::field(v, "puddleLifeTimeSeconds", puddleLifeTimeSeconds);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "percent_heal", percent_heal);
  engine::field(v, "healIntervalSeconds", healIntervalSeconds);
  engine::field(v, "clotRadius", clotRadius);
  engine::field(v, "puddleSizeDevider", puddleSizeDevider);
}

uint32_t SolarSpittle::contactMask() const { return QuickLayerMask::get().monsterProjectileAbil; }

void SolarSpittle::OnAbility_Ready() { launch(lightEffect, "SolarSpittle", cdata()._aimedSpot); }

// Has two outcomes. If the splash catches anyone, they are damaged and no puddle forms; if it
// catches nobody, a puddle is left that heals whoever is found in it.
engine::Sequence SolarSpittle::burst() {
  const glm::vec3 at = _flight.pos;
  if (engine::GameObject* g = _glob.get()) world().destroy(g);
  sphereGlue(*this, _found, at, splashRadius, QuickLayerMask::get().friendlyToPlayer, 0.0f, kManyTicks);
  // The copy marks who is still owed damage, and GiveStatChanges crosses them off.
  damageChars.assign(_found);
  const glm::vec3 raised = at + glm::vec3(0, 0.05f, 0);
  if (!damageChars.empty()) {
    if (engine::GameObject* s =
            named(mfx::spawn(world(), splashEffect, raised, glm::quat(1, 0, 0, 0), nullptr, "SolarSpittle"), "SolarSplash"))
      world().destroy(s, 3.0f);
    co_await engine::NextFrame{};
    KillAbility(0, false);
    co_return;
  }
  if (engine::GameObject* s = mfx::spawn(world(), splashPuddleEffect, raised, glm::quat(1, 0, 0, 0), nullptr, "SolarSpittle"))
    world().destroy(s, 3.0f);
  puddleInstance = named(mfx::spawn(world(), puddleEffect, raised, faceUp(), nullptr, "SolarSpittle"), "SolarPuddle");
  if (engine::GameObject* p = puddleInstance.get()) {
    // A puddle radius of 3 with a divider of 2 gives a scale of 1.5. A divider of 0 leaves the
    // template's own scale and avoids dividing by zero.
    if (puddleSizeDevider != 0.0f) p->transform().setLocalScale(glm::vec3(puddleRadius / puddleSizeDevider));
    // This timed destruction also ends the healing: the loop below runs for as long as the
    // puddle's handle still resolves.
    world().destroy(p, puddleLifeTimeSeconds);
  }
  // While the puddle lasts (its life without a puddle template): healing passes.
  const bool hasPuddle = puddleInstance.get() != nullptr;
  const double end = world().clock().time + puddleLifeTimeSeconds;
  while (hasPuddle ? puddleInstance.get() != nullptr : world().clock().time < end) {
    sphereGlue(*this, _found, at, puddleRadius, QuickLayerMask::get().friendlyToPlayer, 0.0f, kManyTicks);
    // Replaces the list rather than adding to it, so a pass grants one heal to those inside now,
    // and an unused heal of someone who has left is dropped. With a life of 5 s and an interval of
    // 1 s there are about five passes.
    healChars.assign(_found);
    co_await engine::WaitSeconds{healIntervalSeconds};
  }
  co_await engine::NextFrame{};
  KillAbility(0, false);
}

std::optional<HealthChange_AbilOutput> SolarSpittle::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  if (!c) return std::nullopt;
  // erase succeeds only for a character still on the list and takes it off, so repeated ticks give
  // one heal per pass and one hit per splash. The order of the two tests does not matter, since a
  // puddle forms only when damageChars is empty.
  if (healChars.erase(c)) return HealthChange_AbilOutput(percent_heal, true);
  if (damageChars.erase(c)) return HealthChange_AbilOutput(percent_dmg, true);
  return std::nullopt;
}

void SolarSpittle::OnAbilityDestroy() {
  // Ended in flight (a scene restart): the glob goes with it.
  if (engine::GameObject* g = _glob.get()) world().destroy(g);
}

// CatalystSpit ------------------------------------------------------------------------------------------

void CatalystSpit::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "stickingEffectPrefab", stickingEffectPrefab);
  engine::field(v, "explosionPrefab", explosionPrefab);
  engine::field(v, "projectilePrefab", projectilePrefab);
  engine::field(v, "abilityRadius", abilityRadius);
  engine::field(v, "magicDamageMultiplier", magicDamageMultiplier);
  engine::field(v, "lastingTime", lastingTime);
  engine::field(v, "flyingSpeed", flyingSpeed);
  engine::field(v, "rotateSpeed", rotateSpeed);
  engine::field(v, "clotRadius", clotRadius);
}

uint32_t CatalystSpit::contactMask() const { return QuickLayerMask::get().friendlyToPlayer; }

void CatalystSpit::OnAbility_Ready() {
  // At the owner brain's current target; without one, at the target at birth, else the aimed spot.
  Character* target = nullptr;
  if (auto* brain = dynamic_cast<AbilityBrain*>(cdata()._OWNER_brain.get())) target = brain->currentTarget();
  if (!target) target = cdata()._targetAtBirthTime.get();
  // The aim is fixed at launch, so the spit does not follow a target that moves away during the
  // flight.
  const glm::vec3 aim = target ? target->transform().position() : cdata()._aimedSpot;
  launch(projectilePrefab, "CatalystSpit", aim);
  if (engine::GameObject* g = _glob.get()) {
    const glm::vec3 d = aim - g->transform().position();
    // Points the glob's forward along the line to the aim. The length test skips a zero direction,
    // which cannot be normalized.
    if (glm::length(d) > 0.0f) g->transform().setRotation(engine::lookRotation(glm::normalize(d), glm::vec3(0, 1, 0)));
  }
}

void CatalystSpit::afterStep(float dt) {
  // Multiplying on the right spins the glob about its own Z axis, so its heading is kept. The rate
  // is rotateSpeed * 1000 degrees per second: 0.5 over a frame of 0.02 s turns it by 10 degrees.
  if (engine::GameObject* g = _glob.get())
    g->transform().setRotation(g->transform().rotation() *
                               glm::angleAxis(glm::radians(dt * rotateSpeed * 1000.0f), glm::vec3(0, 0, 1)));
}

engine::Sequence CatalystSpit::burst() {
  const glm::vec3 at = _flight.pos;
  Core::DelayDisableParticleEmission_WithDestroy(_glob.get(), 0.0f, 1.0f);
  // The glob now has its own delayed destruction. Forgetting it here keeps OnAbilityDestroy, which
  // follows soon after, from destroying it at once and cutting the fade short.
  _glob.reset();
  Core::DelayDisableParticleEmission_WithDestroy(
      mfx::spawn(world(), explosionPrefab, at, glm::quat(1, 0, 0, 0), nullptr, "CatalystSpit"), 2.0f, 2.0f);
  sphereGlue(*this, _found, at, abilityRadius, QuickLayerMask::get().friendlyToPlayer, 0.0f, kManyTicks);
  for (Character* c : _found) {
    // The mark is parented to the character and so moves with it. It stops emitting after
    // lastingTime, when the amplification runs out, and is destroyed 2 s later.
    engine::GameObject* stuck =
        mfx::spawn(world(), stickingEffectPrefab, mfx::chestPos(*c), glm::quat(1, 0, 0, 0), &c->gameObject(), "CatalystSpit");
    Core::DelayDisableParticleEmission_WithDestroy(stuck, lastingTime, 2.0f);
    AmplifyMagicDmgTaken(*c);
  }
  co_await engine::NextFrame{};
  KillAbility(0, false);
}

void CatalystSpit::AmplifyMagicDmgTaken(Character& c) {
  // The last coefficient argument is a point in time, not a duration: at time 100 with a
  // lastingTime of 6 it is 106. The ability itself ends about a frame after the burst, so the
  // expiry cannot depend on its life.
  c.Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this, AbilityGist::Magical,
                                    e_coeffs(StatName::health, 1.0f, magicDamageMultiplier, mfx::now(*this) + lastingTime));
}

void CatalystSpit::OnAbilityDestroy() {
  // After a burst the handle is already empty, so this acts on a spit that ended in flight.
  if (engine::GameObject* g = _glob.get()) world().destroy(g);
}

// ParalysisGlew -----------------------------------------------------------------------------------------

void ParalysisGlew::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "ballEffect", ballEffect);
  engine::field(v, "victimEffect", victimEffect);
  engine::field(v, "abilityLifeTimeSeconds", abilityLifeTimeSeconds);
  engine::field(v, "stunsVictimForSeconds", stunsVictimForSeconds);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "flyingSpeed", flyingSpeed);
  engine::field(v, "archHeight", archHeight);
  engine::field(v, "maxRange", maxRange);
  engine::field(v, "numJumps", numJumps);
}

// Gives the height of the arc as a share of archHeight, from horizontal progress alone: 0 at both
// ends and 1 halfway. With start 0 and aim 10, a ball at 2.5 has r = 0.25 and gets sin(0.25 pi),
// about 0.71; at 9 it gets sin(0.1 pi), about 0.31. Falling to 0 at the end lets the ball come
// down onto its aim.
float ParalysisGlew::arcFactor(glm::vec3 start, glm::vec3 ball, glm::vec3 aim) {
  const glm::vec2 s(start.x, start.z), b(ball.x, ball.z), a(aim.x, aim.z);
  const float whole = glm::length(a - s);
  if (!(whole > 1e-6f)) return 0.0f;  // straight above or below: no arc
  // A victim can move while the ball is under way, so the ball may have covered more than the
  // whole distance; the clamp then gives 1 and no lift.
  const float r = std::clamp(glm::length(b - s) / whole, 0.0f, 1.0f);
  const float h = std::sin((0.5f - std::abs(r - 0.5f)) * glm::pi<float>());
  return std::isfinite(h) ? std::max(0.0f, h) : 0.0f;
}

// Candidates come from a sphere around the ability's pivot, but the nearest is judged from
// _startPos, where the current hop begins. Characters already hit are skipped, so none is chosen
// twice, and null means nobody is left. Squared distances are enough for comparing.
Character* ParalysisGlew::ClosestCharacter() {
  CheckCharsBySphere(_found, world(), mfx::pivotPos(*this), maxRange, QuickLayerMask::get().friendlyToPlayer, true);
  Character* best = nullptr;
  float bestD = 0.0f;
  for (Character* c : _found) {
    if (targetedChars.contains(c)) continue;
    const glm::vec3 d = mfx::chestPos(*c) - _startPos;
    const float d2 = glm::dot(d, d);
    if (!best || d2 < bestD) {
      best = c;
      bestD = d2;
    }
  }
  return best;
}

void ParalysisGlew::OnAbility_Ready() {
  // _startPos must be set before ClosestCharacter, which measures from it.
  _ballPosition = _startPos = mfx::pivotPos(*this);
  ballInstance = mfx::spawn(world(), ballEffect, _ballPosition, glm::quat(1, 0, 0, 0), nullptr, "ParalysisGlew");
  Character* first = ClosestCharacter();
  if (!first) {
    removeBall();
    KillAbility(0);
    return;
  }
  closestTarget = first;
  _aimedSpot = mfx::chestPos(*first);
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence ParalysisGlew::AbilityUpdate_crtn(ParalysisGlew* self) {
  // Counting from 1 with <= makes numJumps the largest number of victims: 3 allows three hits. The
  // age limit can end the chain sooner.
  int32_t jumps = 1;
  while (jumps <= self->numJumps && mfx::now(*self) - self->bournTime() < self->abilityLifeTimeSeconds) {
    Character* victim = self->closestTarget.get();
    // Covers both a victim that has gone and a search that found no next one.
    if (!victim) break;
    // Read again each frame, so the ball homes in on a moving victim.
    self->_aimedSpot = mfx::chestPos(*victim);
    const float h = arcFactor(self->_startPos, self->_ballPosition, self->_aimedSpot);
    self->_ballPosition = moveTowards(self->_ballPosition, self->_aimedSpot + glm::vec3(0, h * self->archHeight, 0),
                                      self->world().clock().deltaTime * self->flyingSpeed);
    if (engine::GameObject* b = self->ballInstance.get()) b->transform().setPosition(self->_ballPosition);
    // Measured to the chest itself, not to the raised point the ball steers for; the two meet as
    // the arc factor falls to 0.
    if (glm::distance(self->_ballPosition, self->_aimedSpot) < 0.1f) {
      // The victim has to be listed, and _startPos moved to the ball, before the next search.
      // Otherwise the same victim would be the nearest again and distances would be taken from the
      // old start.
      self->targetedChars.insert(victim);
      victim->GlueAbility(*self, 0.0f, kVeryManyTicks);
      // The mark is attached to the victim and has its own timer, so it can stay after the ball
      // and the ability are gone.
      if (engine::GameObject* mark = mfx::spawn(self->world(), self->victimEffect, mfx::chestPos(*victim),
                                                glm::quat(1, 0, 0, 0), &victim->gameObject(), "ParalysisGlew"))
        self->world().destroy(mark, self->abilityLifeTimeSeconds);
      self->_startPos = self->_ballPosition;
      self->closestTarget = self->ClosestCharacter();
      ++jumps;
    }
    co_await engine::NextFrame{};
  }
  self->removeBall();
  self->KillAbility(0);
}

std::optional<HealthChange_AbilOutput> ParalysisGlew::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  if (Character* c = cdata().currTargChar.get()) trashCan.insert(c);
  // No health change is given; the call only notes the character.
  return std::nullopt;
}

void ParalysisGlew::removeBall() {
  // Reached from the end of the flight and again from OnAbilityDestroy; the checked handle makes
  // the later call do nothing once the ball is gone.
  if (engine::GameObject* b = ballInstance.get()) world().destroy(b);
}

void ParalysisGlew::OnAbilityDestroy() { removeBall(); }

void ParalysisGlew::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// BorealSpittle -----------------------------------------------------------------------------------------

void BorealSpittle::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "projectilePrefab", projectilePrefab);
}

void BorealSpittle::OnAbility_Ready() {
  // Nothing starts its flight: it would idle until a restart, so it ends at the safety age.
  AutoKillAfter(inert::kSafetyAge);
}

std::optional<HealthChange_AbilOutput> BorealSpittle::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  return HealthChange_AbilOutput(-20.0f, true);
}

void BorealSpittle::OnAbilityDestroy() {
  if (engine::GameObject* p = projectile_instance.get()) world().destroy(p);
}

void BorealSpittle::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// HarmlessSlobber ---------------------------------------------------------------------------------------

void HarmlessSlobber::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_projectilePrefab", _projectilePrefab);
  engine::field(v, "_projectileAreaRadius", _projectileAreaRadius);
}

void HarmlessSlobber::OnAbility_Ready() {
  if (const engine::content::Template* t = mfx::findTemplate(_projectilePrefab, "HarmlessSlobber"))
    if (engine::GameObject* go = t->instantiate(world())) {
      go->transform().setPosition(mfx::pivotPos(*this));
      go->transform().setRotation(glm::quat(1, 0, 0, 0));  // up axis to the world's up
      _projectileInstance = go->getComponentInChildren<HarmlessSlobber_projectile>(true);
      if (!_projectileInstance.get()) {
        engine::log::warning("HarmlessSlobber: the slobber template has no HarmlessSlobber_projectile");
        // Without the component there would be no handle through which to find the object again,
        // so it is removed at once instead of being left in the world.
        world().destroy(go);
      }
    }
  // The watch runs on the frame driver and holds a checked handle: it stops once the ability is
  // gone or no longer active (a restart ends it at once).
  if (Core* core = Core::instance()) _watch = core->startSequence(UpdateRoutine(engine::Handle<HarmlessSlobber>(this)));
  // With no Core there is no watch to end the ability by age, so it ends right away.
  if (!_watch) KillAbility(0);
}

engine::Sequence HarmlessSlobber::UpdateRoutine(engine::Handle<HarmlessSlobber> self) {
  for (;;) {
    HarmlessSlobber* s = self.get();
    if (!s || !s->isActive()) co_return;
    // Ends the ability once it is older than 10 s, or on the first check when no projectile
    // template is set, since nothing could then collide.
    if (mfx::now(*s) - s->bournTime() > 10.0f || s->_projectilePrefab.empty()) {
      s->KillAbility(0);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// What was struck does not matter: the sweep is centred on the projectile's current position and
// glues those within _projectileAreaRadius. A report that comes after the projectile is gone is
// ignored.
void HarmlessSlobber::ProjectileCollided(engine::Object* /*obj*/) {
  HarmlessSlobber_projectile* p = _projectileInstance.get();
  if (!p) return;
  sphereGlue(*this, _found, p->transform().position(), _projectileAreaRadius, QuickLayerMask::get().friendlyToPlayer, 0.0f,
             kManyTicks);
}

void HarmlessSlobber::OnAbilityDestroy() {
  // The slobber goes with its ability rather than lie on for good.
  if (HarmlessSlobber_projectile* p = _projectileInstance.get()) world().destroy(&p->gameObject());
  // The watch was started on Core, not on this ability, so it has to be stopped there.
  if (Core* core = Core::instance()) core->stopSequence(_watch);
}

void HarmlessSlobber::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
