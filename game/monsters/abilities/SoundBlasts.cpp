/*
 * Provides an expanding ring effect and two abilities that use it, one speeding up nearby monsters
 * and one damaging the player's side. The ring grows from a sequence on its own object and
 * destroys itself near full size. ReassuringYell gathers its monsters once, applies haste through
 * GiveStatChanges and keeps markers on them until the timers run out. SonicBlast ties its life to
 * the ring: while the ring exists it moves it with the caster and catches new targets, and once it
 * is gone the ability ends.
 */
#include "game/monsters/abilities/SoundBlasts.h"

#include <algorithm>
#include <cmath>

#include "engine/content/object_tree.h"
#include "engine/core/clock.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
// Falls back to the ability's own position when it has no owner, so effects can still be placed.
glm::vec3 casterPos(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().position();
  return a.transform().position();
}
}  // namespace

// EffectSoundBlastBehav --------------------------------------------------------------------------------

void EffectSoundBlastBehav::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "plane", plane);
  engine::field(v, "scale", scale);
  engine::field(v, "greycolor", greycolor);
  engine::field(v, "growSpeed", growSpeed);
  engine::field(v, "scaleMultiplier", scaleMultiplier);
}

void EffectSoundBlastBehav::StartEffect(float radius) {
  // Converts a world radius into a local scale: a radius of 10 with a scaleMultiplier of 5 gives
  // 2. A multiplier of 0 gives 0 and is caught by the next check.
  maxScale = scaleMultiplier != 0.0f ? radius / scaleMultiplier : 0.0f;
  // The negated comparison rejects NaN as well as zero and negative sizes. It must come before
  // step, which divides by maxScale.
  if (!(maxScale > 0.0f) || !std::isfinite(maxScale)) {
    world().destroy(&gameObject());  // nothing to grow toward
    return;
  }
  const engine::content::Template* t = mfx::findTemplate(plane, "EffectSoundBlastBehav");
  planes.clear();
  // Without a template no planes are made, yet the growth still runs, so the ring lasts as long as
  // usual for whoever waits on it.
  for (int k = 0; k < 3 && t; ++k) {
    engine::GameObject* copy = t->instantiate(world(), &gameObject());
    if (!copy) continue;
    copy->transform().setPosition(transform().position());
    // Starts at zero so that a copy does not appear at its template's size before the first step.
    copy->transform().setLocalScale(glm::vec3(0.0f));
    planes.emplace_back(copy);
  }
  // One copy of the plane's material for this ring's three copies: tinting the shared asset would
  // tint every ring and every other user of it.
  engine::MeshRenderer* first = planes.empty() ? nullptr : planes.front()->getComponentInChildren<engine::MeshRenderer>();
  // Without a material on the first copy no tint is set up here, and step checks shaderMat before
  // fading.
  if (first && first->sharedMaterial()) {
    shaderMat = first->sharedMaterial()->clone();
    for (const auto& h : planes)
      if (engine::GameObject* p = h.get())
        for (engine::MeshRenderer* r : p->getComponentsInChildren<engine::MeshRenderer>()) r->setSharedMaterial(shaderMat);
    shaderMat->setColor(engine::properties::TintColor, glm::vec4(greycolor, greycolor, greycolor, 0.5f));
  }
  startSequence(grow(this));
}

bool EffectSoundBlastBehav::step(float frameTime) {
  // The copies form nested rings: at a scale of 2 they measure 2, 1 and about 0.67. Each copy is
  // looked up by handle because it may have been destroyed.
  for (size_t k = 0; k < planes.size(); ++k)
    if (engine::GameObject* p = planes[k].get()) p->transform().setLocalScale(glm::vec3(scale / static_cast<float>(k + 1)));
  // Covers a share of the remaining distance, so growth slows toward the end. From 0 toward 2, a
  // frame of 0.02 s at growSpeed 5 adds 0.2. Capping the share at 1 stops a long frame from
  // overshooting.
  scale += (maxScale - scale) * std::min(1.0f, frameTime * growSpeed);
  // r is the fraction still to grow. Below 0.1 the alpha follows it down from about 0.3; below
  // 0.005 the ring is destroyed, because the approach would otherwise creep on without a clear
  // end.
  const float r = 1.0f - scale / maxScale;
  if (r < 0.1f && shaderMat)
    shaderMat->setColor(engine::properties::TintColor, glm::vec4(greycolor, greycolor, greycolor, 3.0f * r));
  if (r < 0.005f) {
    world().destroy(&gameObject());
    return true;
  }
  return false;
}

engine::Sequence EffectSoundBlastBehav::grow(EffectSoundBlastBehav* self) {
  // Hosted on the ring itself: it ends with the ring's object.
  for (;;) {
    // A true result means that the ring's object has been given up for destruction, so the loop
    // must end without another step.
    if (self->step(self->world().clock().deltaTime)) co_return;
    co_await engine::NextFrame{};
  }
}

// ReassuringYell ---------------------------------------------------------------------------------------

void ReassuringYell::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_positiveEffect", _vfx_positiveEffect);
  engine::field(v, "_vfx_negativeEffect", _vfx_negativeEffect);
  engine::field(v, "_vfx_soundBlast", _vfx_soundBlast);
  engine::field(v, "radiusRange", radiusRange);
  engine::field(v, "chargingPercent", chargingPercent);
  engine::field(v, "chargingEffectTimeSeconds", chargingEffectTimeSeconds);
  engine::field(v, "ownChargingPercent", ownChargingPercent);
  engine::field(v, "ownChargingEffectTimeSeconds", ownChargingEffectTimeSeconds);
}

void ReassuringYell::OnAbility_Ready() {
  // Set before the sequence starts, because gatherMonsters searches around this point.
  aimedSpot = mfx::pivotPos(*this);
  startSequence(yell());
  if (engine::GameObject* blast =
          mfx::spawn(world(), _vfx_soundBlast, casterPos(*this), glm::quat(1, 0, 0, 0), nullptr, "ReassuringYell")) {
    _vfx_soundBInstance = blast->getComponent<EffectSoundBlastBehav>();
    if (EffectSoundBlastBehav* ring = _vfx_soundBInstance.get())
      ring->StartEffect(radiusRange);
    else
      world().destroy(blast);
  }
}

// Fills modifyCharging, the list of monsters still owed their haste, and glues the ability to them
// so that GiveStatChanges gets asked. The caster, if found, is on the list too but gets no
// positive marker; the negative effect is placed on it instead.
void ReassuringYell::gatherMonsters() {
  Character* caster = _owner();
  modifyCharging.clear();
  FoundCharacters found;  // on the stack, not in the sequence's frame
  CheckCharsBySphere(found, world(), aimedSpot, radiusRange, QuickLayerMask::get().monster, true);
  for (Character* m : found) {
    m->GlueAbility(*this, 0.0f, 99999);
    modifyCharging.push_back(engine::Handle<Character>(m));
    if (m != caster)
      _vfx_instances.push_back(Marked{engine::Handle<Character>(m),
                                      engine::Handle<engine::GameObject>(mfx::spawn(
                                          world(), _vfx_positiveEffect, m->transform().position(),
                                          glm::quat(1, 0, 0, 0), nullptr, "ReassuringYell"))});
  }
  _vfx_instance = mfx::spawn(world(), _vfx_negativeEffect, casterPos(*this), glm::quat(1, 0, 0, 0), nullptr,
                             "ReassuringYell");
}

// One clock serves two durations. With 3 s for the others and 5 s for the caster, the markers go
// at 3 s and the loop ends at 5 s; with 3 and 2 it ends at 3 s. The effects are moved by hand each
// frame because they are spawned without a parent. The caster's effect is left for removeAll.
engine::Sequence ReassuringYell::yell() {
  gatherMonsters();
  float elapsed = 0.0f;
  bool marksLive = true;
  for (;;) {
    if (marksLive)
      for (const Marked& m : _vfx_instances)
        if (Character* c = m.monster.get())
          if (engine::GameObject* fx = m.mark.get()) fx->transform().setPosition(c->transform().position());
    if (engine::GameObject* fx = _vfx_instance.get())
      if (Character* c = _owner()) fx->transform().setPosition(c->transform().position());
    if (elapsed >= chargingEffectTimeSeconds && marksLive) {
      for (const Marked& m : _vfx_instances)
        if (engine::GameObject* fx = m.mark.get()) world().destroy(fx);
      _vfx_instances.clear();
      marksLive = false;
    }
    const bool ownDone = elapsed >= ownChargingEffectTimeSeconds;
    if (!marksLive && ownDone) break;
    elapsed += world().clock().deltaTime;
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
  KillAbility(0.0f);
}

std::optional<HealthChange_AbilOutput> ReassuringYell::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* m = cdata().currTargChar.get();
  if (!m) return std::nullopt;
  // Membership in modifyCharging is the permission to apply haste. Erasing the entry makes later
  // requests from the same monster do nothing, so the haste is not stacked.
  auto it = std::find(modifyCharging.begin(), modifyCharging.end(), engine::Handle<Character>(m));
  if (it == modifyCharging.end()) return std::nullopt;
  modifyCharging.erase(it);
  const bool own = m == _owner();
  m->character_stats().Add_a_tempChange(*this, StatName::haste, own ? ownChargingPercent : chargingPercent,
                                        own ? ownChargingEffectTimeSeconds : chargingEffectTimeSeconds);
  // Kept so that removeAll can take the haste off if the ability ends before the change has run
  // its time.
  _hasted.push_back(engine::Handle<Character>(m));
  return std::nullopt;
}

// Undoes the haste and removes the remaining effects. Lists and handle are emptied afterwards, so
// the teardown paths can call this one after another.
void ReassuringYell::removeAll() {
  for (const engine::Handle<Character>& h : _hasted)
    if (Character* c = h.get()) c->character_stats().Rmv_a_tempChange(*this, StatName::haste);
  _hasted.clear();
  for (const Marked& m : _vfx_instances)
    if (engine::GameObject* fx = m.mark.get()) world().destroy(fx);
  _vfx_instances.clear();
  if (engine::GameObject* fx = _vfx_instance.get()) world().destroy(fx);
  _vfx_instance.reset();
}

void ReassuringYell::OnAbilityDestroy() { removeAll(); }

void ReassuringYell::OnDestroy_callback() {
  removeAll();
  CharacterAbility::OnDestroy_callback();
}

void ReassuringYell::OnSceneRestart() {
  stopAllSequences();
  removeAll();
  KillAbility(0.0f, true);
}

// SonicBlast -------------------------------------------------------------------------------------------

void SonicBlast::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "effect", effect);
  engine::field(v, "maxRange", maxRange);
  engine::field(v, "percent_dmg", percent_dmg);
}

void SonicBlast::OnAbility_Ready() {
  _gluedTargets.clear();
  if (const engine::content::Template* t = mfx::findTemplate(effect, "SonicBlast")) {
    if (engine::GameObject* go = t->instantiate(world())) {
      // The ring's handle is what controller watches; if no ring could be made it stays empty and
      // the ability ends without catching anyone.
      einstance = go;
      effectController = go->getComponent<EffectSoundBlastBehav>();
      if (EffectSoundBlastBehav* ring = effectController.get()) ring->StartEffect(maxRange);
    }
  }
  startSequence(controller());
}

// The ring is looked up anew on every pass because it destroys itself when fully grown. That
// disappearance ends the hunt for targets and schedules the kill.
engine::Sequence SonicBlast::controller() {
  for (;;) {
    engine::GameObject* ring = einstance.get();
    if (!ring) {
      KillAbility(2.0f);
      co_return;
    }
    if (Character* c = _owner()) ring->transform().setPosition(c->transform().position() + glm::vec3(0, 0.01f, 0));
    catchTargets();
    co_await engine::NextFrame{};
  }
}

// Searches the full maxRange on every pass, independent of the ring's current size. Characters who
// walk in later are still caught while the ring lasts, and _gluedTargets keeps those already
// caught from being glued again.
void SonicBlast::catchTargets() {
  FoundCharacters found;  // on the stack, not in the sequence's frame
  CheckCharsBySphere(found, world(), transform().position(), maxRange, QuickLayerMask::get().friendlyToPlayer, true);
  for (Character* t : found) {
    const engine::Handle<Character> h(t);
    if (std::find(_gluedTargets.begin(), _gluedTargets.end(), h) != _gluedTargets.end()) continue;
    t->GlueAbility(*this, 0.0f, 99999);
    _gluedTargets.push_back(h);
  }
}

std::optional<HealthChange_AbilOutput> SonicBlast::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* t = cdata().currTargChar.get();
  if (!t) return std::nullopt;
  // Marks the target as dealt with, as the damage is meant to land once per target.
  trashcan().insert(t->id());
  return HealthChange_AbilOutput(percent_dmg, true);
}

// If the ability ends before the ring has finished growing, the ring must be removed here, since
// it is a separate object without a parent. Otherwise the handle is already null.
void SonicBlast::OnAbilityDestroy() {
  if (engine::GameObject* ring = einstance.get()) world().destroy(ring);
  einstance.reset();
}

void SonicBlast::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

}  // namespace hw
