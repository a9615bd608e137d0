/*
 * Three spells cast at one target, with the components that draw two of them. Each ability reads
 * its numbers by name when it becomes ready and negates the harmful ones, since a loss of health
 * is a negative change. Haunt steers a ghost and glues itself to the target on contact, while
 * SpectralBond is glued from the start and charges only while the two ends are too far apart; for
 * both, GiveStatChanges delivers the blow. SoulSteal puts a health absorb on the target at once
 * and then only moves its effect. The ghost and the beam fade in sequences of their own, so they
 * can outlast the ability that made them.
 */
#include "game/monsters/abilities/EnchanterAbilities.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw {

namespace {

constexpr const char* kTint = "_TintColor";

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The fields hold a plain Component handle; an empty handle or a component of another type gives
// null.
engine::audio::AudioSource* sourceOf(const engine::Handle<engine::Component>& h) {
  return dynamic_cast<engine::audio::AudioSource*>(h.get());
}

/// The yaw (radians) of a horizontal direction; positive turns +z toward +x.
float yawOf(glm::vec3 d) { return std::atan2(d.x, d.z); }

}  // namespace

// Haunt_vfx -------------------------------------------------------------------------------------------

void Haunt_vfx::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_render", _render);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_dmgDealt_rndSound", _dmgDealt_rndSound);
}

void Haunt_vfx::onCreated() {
  if (engine::Renderer* r = _render.get()) r->material();  // this ghost's own copy, so it fades alone
  // A hide of zero length makes the figure transparent and keeps the object. It also raises
  // _isHiding, which has to be cleared below, or later hides and OnVictimReached would return at
  // once.
  Hide_ifNotReached(false, false, 0.0f);
  _isHiding = false;
}

float Haunt_vfx::alpha() const {
  engine::Renderer* r = _render.get();
  engine::Material* m = r ? r->material() : nullptr;
  return m ? m->getColor(kTint).a : 0.0f;
}

void Haunt_vfx::setAlpha(float a) {
  engine::Renderer* r = _render.get();
  engine::Material* m = r ? r->material() : nullptr;
  if (!m) return;
  glm::vec4 c = m->getColor(kTint);
  c.a = a;
  m->setColor(kTint, c);
}

// Stopping the running fade first keeps two sequences from writing the same alpha. The new one
// starts from the alpha shown now, so a hide that interrupts Show halfway fades from 0.5, without
// a jump.
void Haunt_vfx::startLerp(float dur, float wantedAlpha, bool destroyWhenDone, float destroyDelay,
                          bool fadeOut_ParticleSystems) {
  stopAllSequences();
  startSequence(LerpAlpha_ofGhostFigure(this, dur, wantedAlpha, destroyWhenDone, destroyDelay, fadeOut_ParticleSystems));
}

void Haunt_vfx::Show() {
  setAlpha(0.0f);  // the figure's renderer may have been made after this component: hide it now
  startLerp(0.4f, 1.0f, false, 0.0f, false);
}

// The first hide wins. Haunt::AbilityLateUpdate calls this every frame near the end, and without
// the _isHiding test each call would restart the fade. A ghost that reached its victim is left to
// the fade OnVictimReached began.
void Haunt_vfx::Hide_ifNotReached(bool destroyWhenDone, bool fadeOut_ParticleSystems, float duration) {
  if (_victimWasReached || _isHiding) return;
  _isHiding = true;
  startLerp(duration, 0.0f, destroyWhenDone, 0.0f, fadeOut_ParticleSystems);
}

// Hiding and reaching exclude each other, whichever comes first. The figure fades for 0.3 s and
// its object is destroyed 3 s after that, about 3.3 s after contact.
void Haunt_vfx::OnVictimReached() {
  if (_isHiding || _victimWasReached) return;
  _victimWasReached = true;
  mfx::playRandom(sourceOf(_audioSrc), _dmgDealt_rndSound);
  startLerp(0.3f, 0.0f, true, 3.0f, true);
}

engine::Sequence Haunt_vfx::LerpAlpha_ofGhostFigure(Haunt_vfx* self, float dur, float wantedAlpha, bool destroyWhenDone,
                                                    float destroyDelay, bool fadeOut_ParticleSystems) {
  if (fadeOut_ParticleSystems) Core::DelayDisableParticleEmission_WithDestroy(&self->gameObject(), 0.0f, -1.0f);
  const float startAlpha = self->alpha();
  const double startTime = self->world().clock().time;
  // A duration of 0 must not reach the division, so it sets the wanted alpha directly. Otherwise
  // the alpha follows the clock: from 0.5 to 0 over 0.4 s, it is 0.375 after 0.1 s.
  if (dur > 0.0f) {
    while (true) {
      const float t = clamp01(static_cast<float>(self->world().clock().time - startTime) / dur);
      self->setAlpha(startAlpha + (wantedAlpha - startAlpha) * t);
      // Tested after the write, so the last value set is the wanted alpha itself.
      if (t >= 1.0f) break;
      co_await engine::NextFrame{};
    }
  } else {
    self->setAlpha(wantedAlpha);
  }
  if (destroyWhenDone) self->world().destroy(&self->gameObject(), std::max(0.0f, destroyDelay));
}

// Haunt -----------------------------------------------------------------------------------------------

void Haunt::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_rndSound", _rndSound);
}

void Haunt::OnAbility_Ready() {
  _dmg_ifReached = -getParameter_value(*this, "_dmg_ifReached");
  _fly_speed = getParameter_value(*this, "_fly_speed");
  _projectileLifetime = getParameter_value(*this, "_projectileLifetime");
  Character* owner = _owner();
  Character* target = cdata()._targetAtBirthTime.get();
  const glm::vec3 from = owner ? mfx::chestPos(*owner) : transform().position();
  // Without a target the ghost's goal is its own starting point, which makes the direction below
  // zero.
  _recentTargPos = target ? mfx::chestPos(*target) : from;
  glm::vec3 dir = _recentTargPos - from;
  dir.y = 0.0f;
  // The height was dropped so that the ghost stays upright. A zero direction cannot be normalized,
  // so it gets the identity rotation instead.
  const glm::quat facing = glm::length(dir) > 0.0f ? engine::lookRotation(glm::normalize(dir)) : glm::quat(1, 0, 0, 0);
  engine::GameObject* go = mfx::spawn(world(), _vfx_prefab, from, facing, nullptr, "Haunt");
  _vfx_instance = go ? go->getComponentInChildren<Haunt_vfx>(true) : nullptr;
  if (!_vfx_instance.get()) {
    engine::log::warning("Haunt: its ghost template has no Haunt_vfx; the ability ends");
    if (go) world().destroy(go);
    KillAbility(0);
    return;
  }
  _vfx_instance->Show();
  mfx::playRandom(sourceOf(_audioSrc), _rndSound);
}

// Checks run from the most final to the least: ghost gone, lifetime over, lifetime nearly over,
// target lost. The last two only start a fade and let the ghost fly on; once its object is
// destroyed, the first check ends the ability.
void Haunt::AbilityLateUpdate() {
  Haunt_vfx* g = _vfx_instance.get();
  if (!g) {
    KillAbility(0);  // the ghost is gone (faded out): nothing is left to do
    return;
  }
  const float age = mfx::now(*this) - cdata()._abilInstantiatedTime;
  if (age > _projectileLifetime) {
    // Normally the fade below has already begun and this does nothing; it matters when one long
    // frame jumps over the last 0.4 s.
    g->Hide_ifNotReached(true, true, 0.2f);
    KillAbility(0);
    return;
  }
  // Starts early so that the fade finishes as the lifetime does: with a lifetime of 5 s it runs
  // from 4.6 s to 5 s.
  if (age > _projectileLifetime - 0.4f) g->Hide_ifNotReached(true, true, 0.4f);
  if (mfx::goneOrDying(cdata()._targetAtBirthTime.get())) g->Hide_ifNotReached(true, true, 0.2f);
  Fly_towards_targ();
}

void Haunt::Fly_towards_targ() {
  Haunt_vfx* g = _vfx_instance.get();
  if (!g) return;
  Character* target = cdata()._targetAtBirthTime.get();
  // When the target no longer exists, the ghost keeps heading for the last chest position it knew.
  if (target) _recentTargPos = mfx::chestPos(*target);
  const float dt = world().clock().deltaTime;
  engine::Transform& t = g->transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 to = _recentTargPos - pos;
  const float dist = glm::length(to);
  const float step = _fly_speed * dt;
  // Landing exactly on the goal when it is within one step prevents overshooting, and also avoids
  // dividing by a distance of 0. At speed 6 and 0.02 s a step is 0.12, so a goal 0.1 away is
  // reached this frame.
  const glm::vec3 next = dist <= step ? _recentTargPos : pos + to / dist * step;
  t.setPosition(next);
  glm::vec3 look = _recentTargPos - next;
  look.y = 0.0f;
  if (glm::length(look) > 0.0f) {
    const float current = yawOf(t.forward());
    // Wrapped below into half a turn either way so that the ghost turns the short way round: from
    // 170 to -170 degrees the difference is -340, which becomes +20.
    float delta = yawOf(look) - current;
    while (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
    while (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
    // At most a quarter turn per second, or 1.8 degrees in a frame of 0.02 s.
    const float maxTurn = glm::half_pi<float>() * dt;
    t.setRotation(glm::angleAxis(current + std::clamp(delta, -maxTurn, maxTurn), glm::vec3(0, 1, 0)));
  }
  // Must come before the reach test, which uses the target pointer, and stops further gluing once
  // the victim is marked as reached.
  if (mfx::goneOrDying(target) || g->victimWasReached()) return;
  const glm::vec3 d = _recentTargPos - next;
  if (glm::dot(d, d) <= kReachDistance * kReachDistance) {
    // GiveStatChanges kills the ability on its first call, so nothing relies on a later tick.
    target->GlueAbility(*this, 9999999.0f, 99999999);
    g->OnVictimReached();
  }
}

std::optional<HealthChange_AbilOutput> Haunt::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  // One blow is all a haunt gives, so delivering it ends the ability; the ghost finishes its own
  // fade and destruction.
  KillAbility(0);
  float h = _dmg_ifReached;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void Haunt::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0);
}

// SpectralBond_VFX ------------------------------------------------------------------------------------

void SpectralBond_VFX::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_vfx_trajectory", _vfx_trajectory);
  engine::field(v, "_trajector_projectile", _trajector_projectile);
  engine::field(v, "_beam_renderer", _beam_renderer);
  engine::field(v, "projectile_speed", projectile_speed);
  engine::field(v, "beamRotate_speed", beamRotate_speed);
  engine::field(v, "colorWhenSafe", colorWhenSafe);
  engine::field(v, "colorWhenHarm", colorWhenHarm);
}

glm::vec4 SpectralBond_VFX::tint() const {
  engine::Renderer* r = _beam_renderer.get();
  engine::Material* m = r ? r->material() : nullptr;
  return m ? m->getColor(kTint) : glm::vec4(0.0f);
}

void SpectralBond_VFX::setTint(glm::vec4 c) {
  engine::Renderer* r = _beam_renderer.get();
  if (engine::Material* m = r ? r->material() : nullptr) m->setColor(kTint, c);
}

// Keeps handles to the two objects rather than the transforms passed in, so that the update can
// tell when either end is gone.
void SpectralBond_VFX::Launch(engine::Transform* owner, engine::Transform* victim) {
  _owner = owner ? &owner->gameObject() : nullptr;
  _victim = victim ? &victim->gameObject() : nullptr;
  setTint(glm::vec4(0.0f));
  // Forced, because Color_asSafe otherwise does nothing unless harm is showing. The beam thus
  // fades in from fully transparent.
  Color_asSafe(true);
  // Places the beam at once instead of leaving it where it was spawned until the next update.
  OnUpdate_alsoInEditor();
}

void SpectralBond_VFX::OnUpdate_alsoInEditor() {
  // With either end gone the beam keeps its last pose, so it can still fade out in place.
  if (!_owner.get() || !_victim.get()) return;
  PointBeam_towardsVictim();
  Spin_EntireBeam();
  Travel_projectile();
}

void SpectralBond_VFX::PointBeam_towardsVictim() {
  const glm::vec3 from = _owner->transform().position();
  const glm::vec3 to = _victim->transform().position();
  transform().setPosition(from);
  const float d = glm::distance(from, to);
  // Two ends at the same point give no direction to look in, so the old rotation stays.
  if (d > 0.0f) transform().lookAt(to);
  // The width follows the distance only between 0.3 and 1, while the length is the full distance:
  // 0.1 m gives a scale of (0.3, 0.3, 0.1) and 6 m gives (1, 1, 6).
  const float c = std::clamp(d, 0.3f, 1.0f);
  transform().setLocalScale(glm::vec3(c, c, d));
}

// beamRotate_speed is in turns per second: at 0.5, a frame of 0.02 s adds 3.6 degrees. The spin is
// multiplied on the right, so it turns about the beam's own z axis, the one its length is scaled
// along.
void SpectralBond_VFX::Spin_EntireBeam() {
  // The look-at above sets the beam's rotation anew each frame; the spin is kept as an angle.
  _spinDegrees = std::fmod(_spinDegrees + world().clock().deltaTime * 360.0f * beamRotate_speed, 360.0f);
  transform().setRotation(transform().rotation() * glm::angleAxis(glm::radians(_spinDegrees), glm::vec3(0, 0, 1)));
}

// The projectile runs from 1 down to 0 along the spline; a speed of 0.5 takes 2 s. The wrap to 1
// comes after the placing, so the end point at 0 is shown for a frame.
void SpectralBond_VFX::Travel_projectile() {
  pcntAlongTrajectory = std::max(0.0f, pcntAlongTrajectory - world().clock().deltaTime * projectile_speed);
  engine::GameObject* p = _trajector_projectile.get();
  Tarnwick_CubicSpline* spline = _vfx_trajectory.get();
  if (p && spline) p->transform().setPosition(spline->getPointWorld_alongSpline(pcntAlongTrajectory));
  if (pcntAlongTrajectory <= 0.0f) pcntAlongTrajectory = 1.0f;
}

void SpectralBond_VFX::Color_asHarm() {
  // The ability asks for this colour on every update, so only a change may start a fade. The
  // _stopping test keeps the final fade-out from being replaced.
  if (_isShowingHarm || _stopping) return;
  _isShowingHarm = true;
  stopAllSequences();
  startSequence(FadeColor(this, colorWhenHarm, 0.2f));
}

void SpectralBond_VFX::Color_asSafe(bool forcePerform) {
  if ((!_isShowingHarm && !forcePerform) || _stopping) return;
  _isShowingHarm = false;
  stopAllSequences();
  startSequence(FadeColor(this, colorWhenSafe, 0.2f));
}

void SpectralBond_VFX::Stop_thenDestroy() {
  if (_stopping) return;
  _stopping = true;
  glm::vec4 c = tint();
  // Only the alpha goes to 0, so the beam fades out in whatever colour it has at that moment.
  c.a = 0.0f;
  stopAllSequences();
  startSequence(FadeColor(this, c, 0.2f));
  Core::DelayDisableParticleEmission_WithDestroy(&gameObject(), 0.0f, 1.5f);
}

engine::Sequence SpectralBond_VFX::FadeColor(SpectralBond_VFX* self, glm::vec4 wantedColor, float duration) {
  const glm::vec4 start = self->tint();
  const double t0 = self->world().clock().time;
  while (true) {
    // A duration of 0 counts as finished and writes the wanted colour on the first pass.
    const float t = duration > 0.0f ? clamp01(static_cast<float>(self->world().clock().time - t0) / duration) : 1.0f;
    self->setTint(start + (wantedColor - start) * t);
    if (t >= 1.0f) break;
    co_await engine::NextFrame{};
  }
}

// SpectralBond ----------------------------------------------------------------------------------------

void SpectralBond::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfxPrefab", _vfxPrefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_rndSoundFX", _rndSoundFX);
}

void SpectralBond::OnAbility_Ready() {
  Character* owner = _owner();
  Character* target = cdata()._targetAtBirthTime.get();
  engine::GameObject* go = mfx::spawn(world(), _vfxPrefab, transform().position(), glm::quat(1, 0, 0, 0), nullptr,
                                      "SpectralBond");
  _vfx_instance = go ? go->getComponentInChildren<SpectralBond_VFX>(true) : nullptr;
  if (SpectralBond_VFX* beam = _vfx_instance.get())
    beam->Launch(owner ? (owner->chestBone_Transf() ? owner->chestBone_Transf() : &owner->transform()) : nullptr,
                 target ? (target->chestBone_Transf() ? target->chestBone_Transf() : &target->transform()) : nullptr);
  _dmg_eachTick = -getParameter_value(*this, "_dmg_eachTick");
  _dmgPeriodicity = getParameter_value(*this, "_dmgPeriodicity");
  _safetyRange = getParameter_value(*this, "_safetyRange");
  _duration = getParameter_value(*this, "_duration");
  // The first charge can fall no earlier than one full period after the cast.
  _nextDmg_time = mfx::now(*this) + _dmgPeriodicity;
  // The glue's interval only sets how often GiveStatChanges is asked; the time between charges is
  // kept by _nextDmg_time.
  if (target) target->GlueAbility(*this, kTickInterval, 99999999);
  mfx::playRandom(sourceOf(_audioSrc), _rndSoundFX);
  AutoKillAfter(7.0f);
}

// Ends the effect but not the ability, which stays until its automatic kill. Until then
// _canDestroySelf stops AbilityUpdate and the cleared _isHarm makes GiveStatChanges return
// nothing.
void SpectralBond::endBond() {
  if (SpectralBond_VFX* beam = _vfx_instance.get()) beam->Stop_thenDestroy();
  _vfx_instance = {};
  _canDestroySelf = true;
  _isHarm = false;
}

void SpectralBond::AbilityUpdate() {
  if (_canDestroySelf) return;
  Character* owner = _owner();
  Character* target = cdata()._targetAtBirthTime.get();
  const float age = mfx::now(*this) - cdata()._abilInstantiatedTime;
  // Both characters are tested here before their positions are read below.
  if (age > _duration || mfx::goneOrDying(owner) || mfx::goneOrDying(target)) {
    endBond();
    return;
  }
  // Exactly at the range already counts as harm: with a range of 5, a distance of 5 hurts and 4.9
  // does not.
  _isHarm = glm::distance(owner->transform().position(), target->transform().position()) >= _safetyRange;
  if (SpectralBond_VFX* beam = _vfx_instance.get()) {
    if (_isHarm)
      beam->Color_asHarm();
    else
      beam->Color_asSafe(false);
  }
}

std::optional<HealthChange_AbilOutput> SpectralBond::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  const float t = mfx::now(*this);
  // Time spent in safety does not move _nextDmg_time, so a charge that came due meanwhile falls on
  // the first tick after the bond turns harmful.
  if (t < _nextDmg_time || !_isHarm) return std::nullopt;
  // Counted from now rather than from the due time, so missed periods are not made up in a burst.
  _nextDmg_time = t + _dmgPeriodicity;
  // The adjustment works on a copy; applied to the field, it would build up from tick to tick.
  float h = _dmg_eachTick;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void SpectralBond::OnAbilityDestroy() {
  // A bond cut off by the 7 s kill (or any other end of the ability) stops its beam too.
  if (SpectralBond_VFX* beam = _vfx_instance.get()) beam->Stop_thenDestroy();
  _vfx_instance = {};
}

void SpectralBond::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// SoulSteal -------------------------------------------------------------------------------------------

void SoulSteal::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_rndSound", _rndSound);
}

void SoulSteal::OnAbility_Ready() {
  _healAbsorb = -getParameter_value(*this, "_healAbsorb");
  _absorbDuration = getParameter_value(*this, "_absorbDuration");
  // Set before the target test so that a cast without a target ends too.
  AutoKillAfter(4.0f);
  Character* target = cdata()._targetAtBirthTime.get();
  if (!target) return;
  target->character_stats().Add_a_statAbsorb(*this, StatName::health, _healAbsorb, _absorbDuration);
  _vfx_instance = mfx::spawn(world(), _vfx_prefab, mfx::chestPos(*target), glm::quat(1, 0, 0, 0), nullptr, "SoulSteal");
  // Emission runs for the same 4 s as the ability.
  Core::DelayDisableParticleEmission_WithDestroy(_vfx_instance.get(), 4.0f, 0.0f);
  if (_vfx_instance.get()) startSequence(Rise_vfx(this));
  mfx::playRandom(sourceOf(_audioSrc), _rndSound);
}

// Raises the effect by one unit per second. The handle is resolved again after each wait because
// the effect may be destroyed between frames, which is also what ends the loop.
engine::Sequence SoulSteal::Rise_vfx(SoulSteal* self) {
  while (engine::GameObject* fx = self->_vfx_instance.get()) {
    fx->transform().translate(glm::vec3(0, self->world().clock().deltaTime, 0));
    co_await engine::NextFrame{};
  }
}

// The sequence holds a raw pointer to this ability, so it must not run on after it. The effect
// itself is left to the timed removal set up in OnAbility_Ready.
void SoulSteal::OnAbilityDestroy() { stopAllSequences(); }

void SoulSteal::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
