/*
 * Bite, InfectedBite and ClawPunch share one path: OnAbility_Ready picks the victims and glues the
 * ability to them with a tick interval and a tick count, and GiveStatChanges then answers for
 * whichever character cdata().currTargChar names. Damage is a negative health change. The tick
 * counts are far too large to end anything, so each ability needs its own end: a watched trashcan
 * for Bite and ClawPunch, a timed sequence for InfectedBite and TrainingBite.
 */
#include "game/monsters/abilities/BitesAndClaws.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/abilities/LibraryFx.h"

namespace hw {

namespace {
// Without an owner, the ability's own transform stands in for the caster, so the search and the
// facing test still have a point and a direction to work from.
glm::vec3 casterChest(const CharacterAbility& a) {
  if (Character* c = a._owner()) return mfx::chestPos(*c);
  return a.transform().position();
}
glm::vec3 casterForward(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().forward();
  return a.transform().forward();
}
}  // namespace

// A tolerance of 1 gives a threshold of 0, so the whole front half passes; 0.5 gives 0.5, which is
// within 60 degrees of forward. Because of the absolute value, 1.5 behaves like 0.5. The forward
// vector must have unit length for these angles to hold.
bool bite_facesVictim(glm::vec3 casterChestPos, glm::vec3 forward, glm::vec3 victimChest, float facingTolerance) {
  const glm::vec3 d = victimChest - casterChestPos;
  const float len = glm::length(d);
  // Coinciding chests have no direction, so they fail the test; this also keeps the division below
  // from dividing by zero.
  if (!(len > 0.0f)) return false;
  return glm::dot(d / len, forward) > std::abs(facingTolerance - 1.0f);
}

// Bite -------------------------------------------------------------------------------------------------

void Bite::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_clawEff", _clawEff);
  engine::field(v, "_bloodEff", _bloodEff);
  engine::field(v, "hasToFaceVictimToHit", hasToFaceVictimToHit);
  engine::field(v, "facingTolerance", facingTolerance);
  engine::field(v, "_dmgRadius", _dmgRadius);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "percent_mult", percent_mult);
  engine::field(v, "biteEffectScale", biteEffectScale);
  engine::field(v, "glitterEffectScale", glitterEffectScale);
}

void Bite::OnAbility_Ready() {
  FoundCharacters found;
  const glm::vec3 chest = casterChest(*this);
  CheckCharsBySphere(found, world(), chest, _dmgRadius, QuickLayerMask::get().friendlyToPlayer, true);
  Character* caster = _owner();
  const glm::vec3 casterAt = caster ? caster->transform().position() : transform().position();
  engine::SmallVector<engine::Handle<Character>, 8> victims;
  for (Character* v : found) {
    if (hasToFaceVictimToHit && !bite_facesVictim(chest, casterForward(*this), mfx::chestPos(*v), facingTolerance))
      continue;
    // A zero interval with a huge count leaves the end of the bite to the trashcan, which
    // GiveStatChanges fills.
    v->GlueAbility(*this, 0.0f, 999999);
    victims.push_back(engine::Handle<Character>(v));
    // The claw shows 60% of the way to the victim and 0.7 above that line: a caster at the origin
    // and a victim at (0, 0, 2) give (0, 0.7, 1.2).
    const glm::vec3 clawAt = casterAt + glm::vec3(0, 0.7f, 0) + 0.6f * (v->transform().position() - casterAt);
    if (engine::GameObject* fx = lib::shortEffect(world(), _clawEff, clawAt, nullptr, "Bite", 2.0f))
      fx->transform().setLocalScale(glm::vec3(biteEffectScale));
    if (engine::GameObject* fx = lib::shortEffect(world(), _bloodEff, mfx::chestPos(*v), nullptr, "Bite", 0.4f))
      fx->transform().setLocalScale(glm::vec3(glitterEffectScale));
  }
  // Victims are passed as handles, so one that disappears before its hit can be noticed instead of
  // leaving a dangling pointer.
  AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>>(victims.data(), victims.size()), 0.0f);
}

std::optional<HealthChange_AbilOutput> Bite::GiveStatChanges(const std::vector<CharacterAbility*>& others) {
  Character* v = cdata().currTargChar.get();
  if (!v) return std::nullopt;
  // Recording the id is what lets the auto-kill set up in OnAbility_Ready see that this victim has
  // been served.
  trashcan().insert(v->id());
  // The others are filtered only when the bleeding list has entries. With the default fields a
  // bleeding victim would take -10 x 1.5 = -15 instead of -10.
  const bool bleeding = !filter._allBleedingDamaging.empty() && !filter.filter_to_BleedDamaging(others).empty();
  return HealthChange_AbilOutput(bleeding ? percent_dmg * percent_mult : percent_dmg, true);
}

void Bite::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

// InfectedBite -----------------------------------------------------------------------------------------

void InfectedBite::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_clawEff", _clawEff);
  engine::field(v, "_bloodEff", _bloodEff);
  engine::field(v, "_dmgOverTimeEff", _dmgOverTimeEff);
  engine::field(v, "_dmgRadius", _dmgRadius);
  engine::field(v, "lastingTime", lastingTime);
  engine::field(v, "damageDelay", damageDelay);
  engine::field(v, "hasToFaceVictimToHit", hasToFaceVictimToHit);
  engine::field(v, "facingTolerance", facingTolerance);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "percentDamagePerDelay", percentDamagePerDelay);
}

void InfectedBite::OnAbility_Ready() {
  victimsAlreadyAdded.clear();
  Character* caster = _owner();
  const glm::vec3 at = caster ? caster->transform().position() : transform().position();
  FoundCharacters found;
  // The search is centred on the caster's position, while the facing test below measures from the
  // chest.
  CheckCharsBySphere(found, world(), at, _dmgRadius, QuickLayerMask::get().friendlyToPlayer, true);
  const glm::vec3 chest = casterChest(*this);
  for (Character* v : found) {
    if (hasToFaceVictimToHit && !bite_facesVictim(chest, casterForward(*this), mfx::chestPos(*v), facingTolerance))
      continue;
    // The interval is damageDelay, so one gluing supplies both the opening hit and the later ones;
    // GiveStatChanges tells them apart.
    v->GlueAbility(*this, damageDelay, 99999);
  }
  lib::shortEffect(world(), _clawEff, chest, nullptr, "InfectedBite", 2.0f);
  startSequence(lifetime());
}

// The wait starts when the ability becomes ready, and this kill is what stops the ticks.
engine::Sequence InfectedBite::lifetime() {
  co_await engine::WaitSeconds{lastingTime};
  KillAbility(0.0f);
}

std::optional<HealthChange_AbilOutput> InfectedBite::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* v = cdata().currTargChar.get();
  if (!v) return std::nullopt;
  // A victim's first tick is the one whose id is not yet in the set. With the defaults it costs
  // 10, and each later tick costs 8 and shows the other effect.
  if (!victimsAlreadyAdded.contains(v->id())) {
    victimsAlreadyAdded.insert(v->id());
    lib::shortEffect(world(), _bloodEff, mfx::chestPos(*v), nullptr, "InfectedBite", 2.0f);
    return HealthChange_AbilOutput(percent_dmg, true);
  }
  lib::shortEffect(world(), _dmgOverTimeEff, mfx::chestPos(*v), nullptr, "InfectedBite", 2.0f);
  return HealthChange_AbilOutput(percentDamagePerDelay, true);
}

void InfectedBite::OnSceneRestart() {
  // Sequences stop first, so the pending lifetime wait cannot resume on an ability that is being
  // killed.
  stopAllSequences();
  KillAbility(0.0f, true);
}

// ClawPunch --------------------------------------------------------------------------------------------

void ClawPunch::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "damage", damage);
}

void ClawPunch::OnAbility_Ready() {
  _punched = false;
  if (Character* t = cdata()._targetAtBirthTime.get()) t->GlueAbility(*this, 0.0f, 9999999);
  // The list is empty, so no victim is waited for and the 1 s alone sets the end.
  AutoKill_ifTrashcanned_allThese({}, 1.0f);
}

std::optional<HealthChange_AbilOutput> ClawPunch::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  // The flag, not the glue's tick count, limits the punch to one hit; later ticks change nothing.
  if (_punched) return std::nullopt;
  _punched = true;
  return HealthChange_AbilOutput(damage, true);
}

void ClawPunch::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

// TrainingBite -----------------------------------------------------------------------------------------

void TrainingBite::OnAbility_Ready() { startSequence(lifetime()); }

// Age is counted from bournTime(), so time that passed before OnAbility_Ready is part of the
// second.
engine::Sequence TrainingBite::lifetime() {
  while (mfx::now(*this) - bournTime() < 1.0f) co_await engine::NextFrame{};
  KillAbility(0.0f);
}

void TrainingBite::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

}  // namespace hw
