/*
 * Runs two area abilities that glue themselves to the characters they catch and then pay out
 * health changes when GiveStatChanges is called for a target. Each starts in OnAbility_Ready,
 * which launches a coroutine that keeps the timing, while character sets carry the state between
 * the coroutine and GiveStatChanges. The bog uses its sets to hit a victim once and to undo its
 * slows; the incineration uses them as queues, filled by timers and emptied one hit at a time. The
 * OilSoak marks the bog hands out are what the incineration looks for among a target's other
 * abilities.
 */
#include "game/monsters/abilities/OilAndFire.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
constexpr int32_t kManyTicks = 99999;
constexpr int32_t kVeryManyTicks = 999999;
}  // namespace

// MagicBog ---------------------------------------------------------------------------------------------

void MagicBog::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "OilSoakPrefab", OilSoakPrefab);
  engine::field(v, "groudCrackVFX", groudCrackVFX);
  engine::field(v, "fireDamageVFX", fireDamageVFX);
  engine::field(v, "slowDown_percent", slowDown_percent);
  engine::field(v, "effectLifeTimeSeconds", effectLifeTimeSeconds);
  engine::field(v, "oilSoakLifeTimeSeconds", oilSoakLifeTimeSeconds);
  engine::field(v, "fireDamageMultiplayer", fireDamageMultiplayer);
  engine::field(v, "range", range);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "scaleDevider", scaleDevider);
}

void MagicBog::OnAbility_Ready() {
  // The centre is lifted 0.1 above the aimed spot and kept, because slowPass falls back to it once
  // the crack object is gone.
  _center = cdata()._aimedSpot + glm::vec3(0, 0.1f, 0);
  transform().setPosition(_center);
  // The crack's forward axis points straight up.
  const glm::quat up = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
  _crack = mfx::spawn(world(), groudCrackVFX, _center, up, nullptr, "MagicBog");
  // The division turns the range into a scale for the crack, 5 / 1.625 or about 3.08 with the
  // defaults. A zero divider leaves the template's own scale.
  if (engine::GameObject* c = _crack.get(); c && scaleDevider != 0.0f)
    c->transform().setLocalScale(glm::vec3(range / scaleDevider));
  startSequence(AbilityUpdate_crtn(this));
}

engine::Sequence MagicBog::AbilityUpdate_crtn(MagicBog* self) {
  // Opening: catch, soak and glue.
  sphereGlue(*self, self->_found, self->_center, self->range, QuickLayerMask::get().friendlyToPlayer, 0.0f, kManyTicks);
  // Each soak gets a timer of its own; a character whose soak could not be made is passed over but
  // stays glued to the bog.
  for (Character* c : self->_found)
    if (OilSoak* soak = self->apply_OilSoak(*c))
      self->startSequence(CostumKillAbility(self, engine::Handle<CharacterAbility>(soak), self->oilSoakLifeTimeSeconds));
  co_await engine::NextFrame{};
  // The empty handle tells CostumKillAbility to end the bog itself. This timer starts one frame
  // after the opening, so the lifetime counts from there.
  self->startSequence(CostumKillAbility(self, {}, self->effectLifeTimeSeconds));
  // Slowing, once a frame for as long as the bog lives (also while it fades).
  for (;;) {
    self->slowPass();
    co_await engine::NextFrame{};
  }
}

// Compares who stands in the sphere now with who was recorded before. A newcomer is recorded and
// slowed once, since the insert succeeds only for someone not yet in the set; a recorded victim no
// longer found is released. The sphere follows the crack while that exists.
void MagicBog::slowPass() {
  engine::GameObject* c = _crack.get();
  const glm::vec3 at = c ? c->transform().position() : _center;
  CheckCharsBySphere(_found, world(), at, range, QuickLayerMask::get().friendlyToPlayer, true);
  for (Character* ch : _found)
    if (_slowedDownVictims.insert(ch)) {
      ch->character_stats().Add_a_tempChange(*this, StatName::movement_speed, slowDown_percent, -1.0f);
      _slowed.insert(ch);
    }
  // The victims who stepped off get their speed back at once.
  for (size_t i = _slowedDownVictims.size(); i-- > 0;) {
    Character* ch = _slowedDownVictims.handles()[i].get();
    if (ch && std::find(_found.begin(), _found.end(), ch) != _found.end()) continue;
    if (ch) endSlow(*ch);
    _slowedDownVictims.erase(ch);
    if (!ch) _slowedDownVictims.dropGone();
  }
}

void MagicBog::endSlow(Character& c) {
  // The erase is the guard: the stat change is taken off only if this bog still holds a slow on
  // the character, so calling this twice is harmless.
  if (_slowed.erase(&c)) c.character_stats().Rmv_a_tempChange(*this, StatName::movement_speed);
}

OilSoak* MagicBog::apply_OilSoak(Character& target) {
  const engine::content::Template* t = mfx::findTemplate(OilSoakPrefab, "MagicBog");
  engine::GameObject* go = t ? t->instantiate(world()) : nullptr;
  OilSoak* soak = go ? go->getComponentInChildren<OilSoak>(true) : nullptr;
  if (!soak) {
    // An instance without an OilSoak component is of no use as a mark, so it is destroyed here and
    // not left in the scene.
    if (go) world().destroy(go);
    return nullptr;
  }
  // The soak receives the bog's cast data before it is glued, so it already carries that data when
  // the target takes it on.
  copy_my_cdata_into_other(soak->cdata());
  target.GlueAbility(*soak, 0.0f, kVeryManyTicks);
  // The list lets OnAbilityDestroy end soaks whose own timers have not run out.
  _oilSoakInstances.push_back(engine::Handle<OilSoak>(soak));
  return soak;
}

size_t MagicBog::liveOilSoaks() const {
  // Handles can outlive their soaks, so the size of the list may be more than the number still
  // alive.
  return static_cast<size_t>(std::count_if(_oilSoakInstances.begin(), _oilSoakInstances.end(),
                                           [](const engine::Handle<OilSoak>& h) { return h.get() != nullptr; }));
}

engine::Sequence MagicBog::CostumKillAbility(MagicBog* self, engine::Handle<CharacterAbility> soak, float time) {
  co_await engine::WaitSeconds{time};
  // The test is on the id, not on whether the object still exists. A soak that died before its
  // timer keeps its id, so its timer is not mistaken for the bog's own end.
  if (soak.id().isNone()) {
    // The bog's own end: the slows leave (the victims stay recorded, so they are not slowed again
    // while it fades), the crack stops emitting, the bog goes 2 s later.
    self->_slowedDownVictims.forEachLive([self](Character& c) { self->endSlow(c); });
    Core::DelayDisableParticleEmission_WithDestroy(self->_crack.get(), 0.0f, -1.0f);
    self->KillAbility(2.0f);
    co_return;
  }
  if (CharacterAbility* s = soak.get()) s->KillAbility(0.0f);
  // Entries are matched by id because the handle may no longer lead to an object, and the stale
  // entry has to leave the list all the same.
  const engine::ObjectId id = soak.id();
  auto& list = self->_oilSoakInstances;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const engine::Handle<OilSoak>& h) { return h.id() == id; }),
             list.end());
}

std::optional<HealthChange_AbilOutput> MagicBog::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* c = cdata().currTargChar.get();
  // The bog stays glued for many ticks, but _trashCan accepts a character once, so later calls
  // return nothing. The damage and the three coefficients below are therefore given a single time
  // per character.
  if (!c || !_trashCan.insert(c)) return std::nullopt;
  const e_coeffs coeffs(StatName::health, 1.0f, fireDamageMultiplayer, kLastsUntilRemoved);
  for (AbilityGist g : {AbilityGist::Physical, AbilityGist::Magical, AbilityGist::Grim})
    c->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this, g, coeffs);
  return HealthChange_AbilOutput(percent_dmg, true);
}

void MagicBog::OnAbilityDestroy() {
  _trashCan.forEachLive([this](Character& c) {
    // Takes back in one call what GiveStatChanges plugged in separately for the three gists; a
    // gist added there has to be added to this mask too.
    c.Remove_statChange_Enhancements(StatChange_EnhancementType::Taken, *this,
                                     AbilityGist::Grim | AbilityGist::Magical | AbilityGist::Physical, StatName::unknown,
                                     false);
  });
  // This walks _slowed and not _slowedDownVictims, because after the timed end the latter may
  // still list characters whose slow has already been removed.
  _slowed.forEachLive([this](Character& c) { c.character_stats().Rmv_a_tempChange(*this, StatName::movement_speed); });
  _slowed.clear();
  for (const engine::Handle<OilSoak>& h : _oilSoakInstances)
    if (OilSoak* s = h.get()) s->KillAbility(0.0f);
  _oilSoakInstances.clear();
  if (engine::GameObject* c = _crack.get()) world().destroy(c);
}

void MagicBog::OnSceneRestart() {
  // The coroutines use a plain pointer to the ability, so they are stopped before it is killed and
  // no later step can run on it.
  stopAllSequences();
  KillAbility(0, true);
}

// Incinerate -------------------------------------------------------------------------------------------

void Incinerate::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "burnVFX", burnVFX);
  engine::field(v, "trailVFX", trailVFX);
  engine::field(v, "flameHitVFX", flameHitVFX);
  engine::field(v, "hitRange", hitRange);
  engine::field(v, "effectLifeTimeSeconds", effectLifeTimeSeconds);
  engine::field(v, "percent_damage", percent_damage);
  engine::field(v, "percent_damage_delay", percent_damage_delay);
  engine::field(v, "trail_damage", trail_damage);
  engine::field(v, "trail_damage_delay", trail_damage_delay);
  engine::field(v, "trail_duration", trail_duration);
  engine::field(v, "trail_width", trail_width);
  engine::field(v, "trail_height", trail_height);
  engine::field(v, "trailUpdateSeconds", trailUpdateSeconds);
  engine::field(v, "considerEveryoneHasOilSoak", considerEveryoneHasOilSoak);
}

void Incinerate::Trail::add(glm::vec3 p) {
  // The array is a ring and `count` never wraps: the 33rd point (count 32) overwrites slot 0.
  points[count % kTrailPoints] = p;
  ++count;
}

glm::vec3 Incinerate::Trail::at(size_t i) const {
  // Finds the oldest point still kept. With 33 recorded it is number 1, so at(0) reads slot 1 and
  // at(31) reads slot (1 + 31) % 32 = 0, the newest.
  const size_t first = count < kTrailPoints ? 0 : count - kTrailPoints;
  return points[(first + i) % kTrailPoints];
}

void Incinerate::OnAbility_Ready() {
  Character* owner = _owner();
  const glm::vec3 at = owner ? owner->transform().position() : transform().position();
  sphereGlue(*this, _found, at, hitRange, QuickLayerMask::get().monsterProjectileAbil, 0.0f, kManyTicks);
  // Everyone caught waits in this set for a verdict; the coroutine does not begin its burn timers
  // until the set is empty.
  _checkIfCanIncinerate.assign(_found);
  startSequence(AbilityUpdate_crtn(this));
}

std::optional<HealthChange_AbilOutput> Incinerate::GiveStatChanges(const std::vector<CharacterAbility*>& others) {
  Character* c = cdata().currTargChar.get();
  if (!c) return std::nullopt;
  // The erase comes first on purpose: the character leaves the waiting set whether or not it has
  // oil, so it is judged once and the coroutine's wait can finish.
  if (_checkIfCanIncinerate.erase(c) && (considerEveryoneHasOilSoak || OilSoak::foundIn(others))) {
    const glm::vec3 at = c->transform().position();
    engine::GameObject* fire = mfx::spawn(world(), burnVFX, at, glm::quat(1, 0, 0, 0), &c->gameObject(), "Incinerate");
    engine::GameObject* trail = mfx::spawn(world(), trailVFX, at, glm::quat(1, 0, 0, 0), &c->gameObject(), "Incinerate");
    // Past the cap a character still burns and still shows its trail effect, but no points are
    // recorded for it, so that trail hurts nobody.
    if (_trails.size() < kMaxTrails) {
      Trail t;
      t.object = trail;
      t.owner = c;
      _trails.push_back(t);
    }
    Core::DelayDisableParticleEmission_WithDestroy(fire, effectLifeTimeSeconds, 2.0f);
    Core::DelayDisableParticleEmission_WithDestroy(trail, effectLifeTimeSeconds, 3.0f);
    _affectedCharacters.insert(c);
  }
  // One call pays one hit. If both kinds are queued the burn goes first and the trail hit stays in
  // its set for the next call.
  if (_mainDamage.erase(c)) return HealthChange_AbilOutput(percent_damage, true);
  if (_secondaryDamage.erase(c)) return HealthChange_AbilOutput(trail_damage, true);
  return std::nullopt;
}

engine::Sequence Incinerate::AbilityUpdate_crtn(Incinerate* self) {
  // Every caught character's first tick decides whether it burns; one that leaves the scene (or
  // starts dying) before it is let go, so the wait always ends.
  for (;;) {
    self->_checkIfCanIncinerate.dropGone();
    CharSet& caught = self->_checkIfCanIncinerate;
    // Walking from the back keeps the indices still to be visited valid while entries are erased.
    for (size_t i = caught.size(); i-- > 0;)
      if (Character* c = caught.handles()[i].get(); c && c->is_will_die()) caught.erase(c);
    if (caught.empty()) break;
    co_await engine::NextFrame{};
  }
  float burnTimer = 0.0f, trailTestTimer = 0.0f, trailPointTimer = 0.0f;
  // If nobody caught fire this loop is skipped and the ability ends one frame later.
  while (!self->_affectedCharacters.empty()) {
    const float dt = self->world().clock().deltaTime;
    burnTimer += dt;
    trailTestTimer += dt;
    trailPointTimer += dt;
    // Timers restart from zero and drop the overshoot: with a delay of 0.3 s and frames of 0.25 s,
    // a burn falls every 0.5 s.
    if (burnTimer >= self->percent_damage_delay) {
      // Age is checked only when a burn falls due, so the end comes at the first due burn at or
      // after the lifetime, and that one deals no damage. Emptying the set is what ends the loop.
      if (mfx::now(*self) - self->bournTime() >= self->effectLifeTimeSeconds) {
        self->_affectedCharacters.clear();
        self->_trails.clear();
      } else {
        self->_affectedCharacters.forEachLive([self](Character& c) { self->_mainDamage.insert(&c); });
      }
      burnTimer = 0.0f;
    }
    // Points are recorded before the trail test below, so a test falling in the same frame already
    // sees the newest one.
    if (trailPointTimer >= self->trailUpdateSeconds) {
      for (Trail& t : self->_trails)
        if (engine::GameObject* o = t.object.get()) t.add(o->transform().position());
      trailPointTimer = 0.0f;
    }
    if (trailTestTimer >= self->trail_damage_delay) {
      self->GlueToCharactersInsideTrail();
      trailTestTimer = 0.0f;
    }
    if (self->_affectedCharacters.empty()) break;
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
  self->KillAbility(0);
}

void Incinerate::GlueToCharactersInsideTrail() {
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  if (!physics || trailUpdateSeconds <= 0.0f) return;
  // Converts the duration into a number of recent points, never more than the ring holds. With the
  // defaults, 1.0 / 0.2 gives 5 points, which form 4 segments.
  const size_t k = std::min(kTrailPoints, static_cast<size_t>(std::max(0.0f, std::floor(trail_duration / trailUpdateSeconds))));
  const uint32_t mask = QuickLayerMask::get().monsterProjectileAbil;
  for (const Trail& t : _trails) {
    const size_t n = t.kept();
    if (n < 2) continue;
    const Character* own = t.owner.get();
    // Starts at the oldest of the last k points: with n = 12 and k = 5, i runs from 7 to 10 and
    // pairs each point with the next.
    for (size_t i = n > k ? n - k : 0; i + 1 < n; ++i) {
      const glm::vec3 a = t.at(i), b = t.at(i + 1);
      const glm::vec3 along = b - a;
      const float length = glm::length(along);
      if (!(length > 0.0f)) continue;  // a trail standing still has no box
      // The box is centred between the two points and raised by half its height, so on level
      // ground it stands on the trail and does not sink half into it.
      const glm::vec3 mid = (a + b) * 0.5f + glm::vec3(0, trail_height * 0.5f, 0);
      const glm::quat rot = engine::lookRotation(along / length, glm::vec3(0, 1, 0));
      const int found = physics->overlapBox(mid, glm::vec3(trail_width, trail_height, length) * 0.5f, rot,
                                            std::span<engine::physics::Collider*>(_boxHits), mask,
                                            engine::physics::Triggers::Ignore);
      // The result buffer is fixed, so the index is held below both the reported count and the
      // buffer's size.
      for (int j = 0; j < found && j < static_cast<int>(_boxHits.size()); ++j) {
        Character* c = mfx::characterOf(_boxHits[static_cast<size_t>(j)]->gameObject());
        if (!c || c == own) continue;
        c->GlueAbility(*this, 0.0f, kVeryManyTicks);
        // Being a set, this holds one entry per character however many boxes or trails touched it,
        // so overlapping segments do not add up to several hits.
        _secondaryDamage.insert(c);
      }
    }
  }
}

void Incinerate::OnSceneRestart() {
  // The burn and trail effects need no cleanup here, since their end was scheduled when they were
  // spawned.
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
