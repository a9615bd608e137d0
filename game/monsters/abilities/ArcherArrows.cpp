/*
 * Flies the archer's arrows frame by frame, fades their trails and turns contacts into health
 * changes. An AimedShot is ability and arrow in one: it fixes its direction when ready, moves in
 * its update, and glues itself to the character it touches so that GiveStatChanges can deliver the
 * damage. A barrage launches separate arrow objects, which update through Core and report contacts
 * back through a handle. In both, the first contact that counts sets _collided, and from then on a
 * sequence drives the trail's opacity instead of the distance flown.
 */
#include "game/monsters/abilities/ArcherArrows.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/MonsterCharacter.h"

namespace hw {

namespace {

constexpr const char* kTint = "_TintColor";

// Writes through the body when there is one, and positionOf reads from the same source, so each
// frame's step continues from the last position written.
void placeAt(engine::physics::RigidBody* rb, engine::Transform& t, glm::vec3 p) {
  if (rb)
    rb->setPosition(p);
  else
    t.setPosition(p);
}

glm::vec3 positionOf(engine::physics::RigidBody* rb, const engine::Transform& t) {
  return rb ? rb->position() : t.position();
}

// A spent arrow flies on but acts on nothing: its volume keeps only the pairs others act on (a
// flying arrow that meets it ends there). Nothing on a monster or on the ground listens to
// volumes, and no other volume but a flying arrow acts on volumes.
void spendVolume(engine::GameObject& arrow) {
  if (auto* volume = arrow.getComponent<engine::physics::SphereCollider>()) {
    const QuickLayerMask& q = QuickLayerMask::get();
    volume->meetsLayers = ~(q.monster | q.projectileSurface);
    volume->hearsTriggers = false;
  }
}

}  // namespace

// Scales the stored base alpha, not the current one, so calls on successive frames do not
// compound: base 0.8 with a = 0.5 gives 0.4 however often it runs.
void ArrowFlight::setTrailAlpha(engine::TrailRenderer* trail, float baseAlpha, float a) {
  if (!trail) return;
  engine::Material* m = trail->material();
  if (!m) return;
  glm::vec4 c = m->getColor(kTint);
  c.a = baseAlpha * a;
  m->setColor(kTint, c);
}

// Must be read before the first setTrailAlpha, or an already faded alpha would become the base.
// Without a trail, material or tint property the base is 1.
float ArrowFlight::trailBaseAlpha(engine::TrailRenderer* trail) {
  engine::Material* m = trail ? trail->material() : nullptr;
  return m && m->hasProperty(kTint) ? m->getColor(kTint).a : 1.0f;
}

// AimedShot ------------------------------------------------------------------------------------------

void AimedShot::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_trailRender", _trailRender);
  engine::field(v, "_rb", _rb);
  engine::field(v, "_shootArrowSound", _shootArrowSound);
  engine::field(v, "_audioSrc", _audioSrc);
}

void AimedShot::OnAbility_Ready() {
  _originalPos = mfx::pivotPos(*this);
  placeAt(_rb.get(), transform(), _originalPos);
  Character* target = cdata()._targetAtBirthTime.get();
  // The aim is taken once, so the arrow does not follow a target that moves. The length test keeps
  // a zero vector out of normalize, which would yield NaN.
  const glm::vec3 to = target ? mfx::chestPos(*target) - _originalPos : transform().forward();
  _moveDir = glm::length(to) > 0.0f ? glm::normalize(to) : glm::vec3(0, 0, 1);
  transform().setRotation(engine::lookRotation(_moveDir));
  _flySpeed = getParameter_value(*this, "_flySpeed");
  // Damage is a negative health change: a parameter of 20 is stored as -20.
  _dmg = -getParameter_value(*this, "_dmg");
  if (engine::TrailRenderer* trail = _trailRender.get()) {
    // Trail length is speed times lifetime, so at 27 units per second the trail lives 0.1 s. A
    // speed of zero would divide by zero, hence the fixed value.
    trail->time = _flySpeed > 0.0f ? ArrowFlight::kTrailLength / _flySpeed : 1.0f;
    _trailAlpha = ArrowFlight::trailBaseAlpha(trail);
  }
  mfx::playRandom(dynamic_cast<engine::audio::AudioSource*>(_audioSrc.get()), _shootArrowSound);
}

// Both callers check _almostAtFinish first, so the emission is switched off once, whether the
// distance or a contact comes first.
void AimedShot::beginEnd() {
  _almostAtFinish = true;
  Core::DelayDisableParticleEmission_WithDestroy(&gameObject(), 0.0f, -1.0f);
}

void AimedShot::AbilityUpdate() {
  engine::physics::RigidBody* rb = _rb.get();
  const glm::vec3 pos = positionOf(rb, transform()) + _moveDir * world().clock().deltaTime * _flySpeed;
  placeAt(rb, transform(), pos);
  // The move above still runs for a spent arrow. The distance fade must not, because it would
  // overwrite the alpha that the collision sequence now sets.
  if (_collided) return;
  const float a = ArrowFlight::fadeFor(glm::distance(_originalPos, pos));
  ArrowFlight::setTrailAlpha(_trailRender.get(), _trailAlpha, a);
  // fadeFor stays at 1 up to 12 units and gives 0.5 at 13, so the first frame past 12 units
  // schedules the end, once.
  if (a < 1.0f && !_almostAtFinish) {
    beginEnd();
    KillAbility(1.5f, false);
  }
}

void AimedShot::onTriggerEnter(engine::physics::Collider& other) {
  // _almostAtFinish is not tested here, so an arrow that is already fading can still hit while the
  // ability is active.
  if (_collided || !isActive()) return;
  _collided = true;
  spendVolume(gameObject());
  if (!_almostAtFinish) beginEnd();
  startSequence(fadeOutTrail_afterCollide(this, 0.3f));
  // Gluing deals no damage by itself; the tick that calls GiveStatChanges does. The interval is so
  // long that no second tick comes within the ability's life.
  if (Character* c = mfx::characterOf(other.gameObject()))
    c->GlueAbility(*this, 999999.0f, 999999999);
  else
    KillAbility(1.5f, false);  // a contact with no character: the shot is spent
}

// Never returns by itself: after dur seconds it goes on writing alpha 0 until the sequence is
// stopped. With dur 0.3, half the opacity is left after 0.15 s. dur must be above zero.
engine::Sequence AimedShot::fadeOutTrail_afterCollide(AimedShot* self, float dur) {
  const double t0 = self->world().clock().time;
  while (true) {
    const float since = static_cast<float>(self->world().clock().time - t0);
    ArrowFlight::setTrailAlpha(self->_trailRender.get(), self->_trailAlpha, std::clamp(1.0f - since / dur, 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
}

std::optional<HealthChange_AbilOutput> AimedShot::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  KillAbility(0.5f, false);
  Character* victim = cdata().currTargChar.get();
  if (victim) trashcan().insert(victim->id());
  // The adjustment works on a local copy, so _dmg keeps the value set when the ability became
  // ready.
  float h = _dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void AimedShot::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// RecklessBarrage_projectile -----------------------------------------------------------------------------

void RecklessBarrage_projectile::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_trailRender", _trailRender);
  engine::field(v, "_rb", _rb);
}

// flyDir must be of unit length, since UpdateMe multiplies it by speed and frame time. The
// launcher normalizes its base direction, and turning it keeps the length.
void RecklessBarrage_projectile::Init(Character* owner, glm::vec3 startPos, glm::vec3 flyDir, float flyDist,
                                      float flySpeed, RecklessBarrage* barrage) {
  _owner = owner;
  _originalPos = startPos;
  _flyDir = flyDir;
  _flyDistance = flyDist;
  _flySpeed = flySpeed;
  _barrage = barrage;
  placeAt(_rb.get(), transform(), startPos);
  transform().setRotation(engine::lookRotation(flyDir));
  if (engine::TrailRenderer* trail = _trailRender.get()) {
    trail->time = flySpeed > 0.0f ? ArrowFlight::kTrailLength / flySpeed : 1.0f;
    _trailAlpha = ArrowFlight::trailBaseAlpha(trail);
  }
  // Registers once even if Init runs again, to match the single unregistration in onDestroyed.
  if (!_registered) {
    Core::registerForUpdate(Callback0(this, &RecklessBarrage_projectile::UpdateMe));
    _registered = true;
  }
}

void RecklessBarrage_projectile::onDestroyed() {
  // The callback holds this arrow's address; left registered, Core would call into a destroyed
  // component.
  if (_registered) Core::unregisterForUpdate(Callback0(this, &RecklessBarrage_projectile::UpdateMe));
  _registered = false;
}

void RecklessBarrage_projectile::UpdateMe() {
  engine::physics::RigidBody* rb = _rb.get();
  const glm::vec3 pos = positionOf(rb, transform()) + _flyDir * world().clock().deltaTime * _flySpeed;
  placeAt(rb, transform(), pos);
  if (_collided) return;
  const float a = ArrowFlight::fadeFor(glm::distance(_originalPos, pos));
  ArrowFlight::setTrailAlpha(_trailRender.get(), _trailAlpha, a);
  if (a < 1.0f && !_almostAtFinish) {
    _almostAtFinish = true;
    // The arrow is not an ability and has no KillAbility, so its own removal is handed to Core
    // with the delay.
    Core::DelayDisableParticleEmission_WithDestroy(&gameObject(), 0.0f, 1.5f);
  }
}

void RecklessBarrage_projectile::onTriggerEnter(engine::physics::Collider& other) {
  if (_collided) return;
  Character* c = mfx::characterOf(other.gameObject());
  // The archer is skipped before _collided is set, so the arrow passes through him and can still
  // hit. Testing c first matters: with the owner gone, a contact without a character would
  // otherwise compare null with null and be ignored.
  if (c && c == _owner.get()) return;
  _collided = true;
  spendVolume(gameObject());
  // The barrage may have ended before the arrow lands; the handle then gives null and the arrow
  // just fades out.
  if (RecklessBarrage* b = _barrage.get()) b->OnProjectile_colideWithChar(c);
  startSequence(fadeOutTrail_afterCollide(this, 0.5f));
  Core::DelayDisableParticleEmission_WithDestroy(&gameObject(), 0.0f, 2.0f);
}

engine::Sequence RecklessBarrage_projectile::fadeOutTrail_afterCollide(RecklessBarrage_projectile* self, float dur) {
  const double t0 = self->world().clock().time;
  while (true) {
    const float since = static_cast<float>(self->world().clock().time - t0);
    ArrowFlight::setTrailAlpha(self->_trailRender.get(), self->_trailAlpha, std::clamp(1.0f - since / dur, 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
}

// RecklessBarrage ------------------------------------------------------------------------------------

void RecklessBarrage::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_proj_PREFAB", _proj_PREFAB);
}

void RecklessBarrage::OnAbility_Ready() {
  _flySpeed = getParameter_value(*this, "_flySpeed");
  _dmg = -getParameter_value(*this, "_dmg");
  // Turns a reduction in percent into a factor: 30 gives 0.7.
  _dmgDampen_if_monster = 1.0f - getParameter_value(*this, "_dmgDampen_if_monster") / 100.0f;
  // Started last, because the sequence hands _flySpeed to each arrow.
  startSequence(LaunchProjectiles(this));
}

engine::Sequence RecklessBarrage::LaunchProjectiles(RecklessBarrage* self) {
  const glm::vec3 start = mfx::pivotPos(*self);
  Character* target = self->cdata()._targetAtBirthTime.get();
  glm::vec3 base = target ? mfx::chestPos(*target) - start : self->transform().forward();
  base = glm::length(base) > 0.0f ? glm::normalize(base) : glm::vec3(0, 0, 1);
  const glm::quat turn = glm::angleAxis(glm::radians(kFanDegrees), glm::vec3(0, 1, 0));
  // Starts one step to the negative side; turning after each launch then gives -15, 0 and +15
  // degrees. Start point and base direction are fixed before the first wait, so all three arrows
  // share them.
  glm::vec3 dir = glm::inverse(turn) * base;
  const engine::content::Template* prefab = mfx::findTemplate(self->_proj_PREFAB, "RecklessBarrage");
  for (int i = 0; i < kNumArrows; ++i) {
    if (prefab) {
      engine::GameObject* go = prefab->instantiate(self->world());
      if (auto* arrow = go ? go->getComponentInChildren<RecklessBarrage_projectile>(true) : nullptr)
        arrow->Init(self->_owner(), start, dir, self->_flyDistance, self->_flySpeed, self);
    }
    dir = turn * dir;
    if (i + 1 < kNumArrows) co_await engine::WaitSeconds{kLaunchGap};
  }
  // Reached even when the template is missing, so the ability still ends. The delay keeps the
  // barrage alive for arrows in flight, whose hits count only while it exists.
  self->KillAbility(3.5f, false);
}

void RecklessBarrage::OnProjectile_colideWithChar(Character* c) {
  if (c && isActive()) c->GlueAbility(*this, 9999999.0f, 9999999);
}

std::optional<HealthChange_AbilOutput> RecklessBarrage::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  float h = _dmg;
  // With a factor of 0.7, -20 becomes -14 for a monster. Unlike AimedShot, this does not end the
  // ability, as other arrows may still hit other characters.
  if (dynamic_cast<MonsterCharacter*>(cdata().currTargChar.get())) h *= _dmgDampen_if_monster;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void RecklessBarrage::OnSceneRestart() {
  // Stopping the sequence first keeps the remaining arrows from being launched after the restart.
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
