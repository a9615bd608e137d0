/*
 * Runs strikes that search the space around the caster, glue the ability to the characters found,
 * and let those targets collect their change through GiveStatChanges where the ability gives one.
 * Frenzy searches anew for each strike from a sequence of its own, while the others search once
 * when they become ready. Frenzy and InsecureSlap end by keeping account of who has been hit.
 * AngryStomp and HeadButt instead leave their end to a DriverEffect, whose sequence is not among
 * the ability's own and so must be ended separately on each way out.
 */
#include "game/monsters/abilities/StrikesAround.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
// Without an owner, the ability's own position stands in for the caster, so a search still has a
// centre.
glm::vec3 casterPos(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().position();
  return a.transform().position();
}
glm::vec3 casterChest(const CharacterAbility& a) {
  if (Character* c = a._owner()) return mfx::chestPos(*c);
  return a.transform().position();
}
uint32_t villagerPlayerMask() { return MiscFunctions::combineCollisionLayers({"Villager", "Player"}); }
}  // namespace

// Frenzy -----------------------------------------------------------------------------------------------

void Frenzy::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "ownerFX", ownerFX);
  engine::field(v, "hitFX", hitFX);
  engine::field(v, "attackDelays", attackDelays);
  engine::field(v, "_dmgRadius", _dmgRadius);
  engine::field(v, "percent_dmg", percent_dmg);
}

void Frenzy::OnAbility_Ready() {
  victims.clear();
  startSequence(frenzy());
}

// Strikes start one after another, each delay being the wait after its strike. With the default
// 0.5, 0.7 and 1.0 they fall at about 0, 0.5 and 1.2 s, and the wait for remaining victims begins
// at about 2.2 s. An empty list strikes nobody and goes straight to the kill.
engine::Sequence Frenzy::frenzy() {
  for (size_t k = 0; k < attackDelays.size(); ++k) {
    lib::timedEffect(world(), ownerFX, casterPos(*this), glm::quat(1, 0, 0, 0), "Frenzy", 2.0f);
    // The list belongs to the current strike alone: a victim of the previous one that has not
    // taken its hit is dropped here and is hit only if this search finds it again.
    victims.clear();
    for (Character* v : CheckCharsBySphere_thenGlueAbil(*this, casterChest(*this), _dmgRadius,
                                                        QuickLayerMask::get().friendlyToPlayer, 0.0f, 99999, true)) {
      victims.push_back(engine::Handle<Character>(v));
      if (engine::GameObject* fx =
              lib::timedEffect(world(), hitFX, mfx::chestPos(*v), glm::quat(1, 0, 0, 0), "Frenzy", 2.0f)) {
        if (!fx->children().empty()) {
          // The lowest random bit picks between no turn and a half turn about the vertical axis,
          // so repeated hits do not all look alike. Only the effect's first child is turned.
          const float yaw = (Rnd_Nums::getRandomUnsignedNumber() & 1u) ? 3.14159265f : 0.0f;
          fx->children().front()->transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        }
      }
    }
    co_await engine::WaitSeconds{attackDelays[k]};
  }
  // The ability has to stay alive until GiveStatChanges has emptied the list, because killing it
  // right after the last delay could cost a waiting victim its hit.
  for (;;) {
    // A victim that is gone or dying will never take its hit: it no longer holds the end.
    victims.erase(std::remove_if(victims.begin(), victims.end(),
                                 [](const engine::Handle<Character>& h) { return mfx::goneOrDying(h.get()); }),
                  victims.end());
    if (victims.empty()) break;
    co_await engine::NextFrame{};
  }
  KillAbility(0.0f);
}

// Being in `victims` is the right to one hit. Taking the hit removes the entry and unglues the
// ability, so further calls for that target give nothing until a later strike lists it again.
std::optional<HealthChange_AbilOutput> Frenzy::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* t = cdata().currTargChar.get();
  if (!t) return std::nullopt;
  auto it = std::find(victims.begin(), victims.end(), engine::Handle<Character>(t));
  if (it == victims.end()) return std::nullopt;
  victims.erase(it);
  t->UnGlueAbility_manual(*this);
  return HealthChange_AbilOutput(percent_dmg, true);
}

void Frenzy::OnSceneRestart() {
  // Stopped before the kill so that frenzy() cannot resume and strike in the restarted scene.
  stopAllSequences();
  KillAbility(0.0f, true);
}

// DriverEffect -----------------------------------------------------------------------------------------

void DriverEffect::begin(CharacterAbility& ability, const mfx::TemplateRef& effect, glm::vec3 at) {
  _effect = mfx::spawn(ability.world(), effect, at, glm::quat(1, 0, 0, 0), nullptr, ability.typeName().c_str());
  // If the sequence cannot start, nothing would ever remove the effect, so it is taken away at
  // once. The ability itself is not killed on this path.
  if (!_sequence.start(run(engine::Handle<CharacterAbility>(&ability), _effect))) end(ability.world());
}

// Holds handles passed by value and no pointer to the DriverEffect, since the ability that
// contains it may be destroyed during the wait. The handle is therefore resolved again after the
// wait, before anything is touched.
engine::Sequence DriverEffect::run(engine::Handle<CharacterAbility> ability, engine::Handle<engine::GameObject> effect) {
  co_await engine::WaitSeconds{kSeconds};
  CharacterAbility* a = ability.get();
  if (!a) co_return;  // its destruction removed the effect
  if (engine::GameObject* fx = effect.get()) a->world().destroy(fx);
  a->KillAbility(0.0f);
}

// May be called repeatedly: the handle is reset, so a second call finds no effect to destroy. The
// owning abilities rely on this, as several of their exits call it.
void DriverEffect::end(engine::World& world) {
  _sequence.stop();
  if (engine::GameObject* fx = _effect.get()) world.destroy(fx);
  _effect.reset();
}

// AngryStomp -------------------------------------------------------------------------------------------

void AngryStomp::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_mainEff", _mainEff);
  engine::field(v, "_radius", _radius);
  engine::field(v, "percent_dmg", percent_dmg);
}

void AngryStomp::OnAbility_Ready() {
  const glm::vec3 at = casterPos(*this);
  // Started before the search, so the effect shows and the ability gets its timed end even when
  // nobody is hit.
  _stomp.begin(*this, _mainEff, at);
  // Toward the caster's own position: no direction, so the sweep is the overlap around it.
  const std::vector<Character*> hits = lib::sweptCharacters(world(), at, at, 2.0f, _radius, villagerPlayerMask());
  if (hits.empty()) {
    // The sleep lasts 1.2 s against the effect's 1 s, so the effect's sequence gets to finish and
    // kill the ability first.
    lib::sleep(*this, DriverEffect::kSeconds + 0.2f);
    return;
  }
  for (Character* c : hits) c->GlueAbility(*this, 0.0f, 999999);
  engine::log::info("Ability Start end " + typeName());
}

// Keeps no record of who was served, unlike Frenzy: each call gives `percent_dmg` again until the
// effect's sequence kills the ability.
std::optional<HealthChange_AbilOutput> AngryStomp::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  return HealthChange_AbilOutput(percent_dmg, true);
}

void AngryStomp::OnAbilityDestroy() { _stomp.end(world()); }

void AngryStomp::OnDestroy_callback() {
  // Covers the object being destroyed by a route that did not pass through OnAbilityDestroy. It
  // comes before the base callback, while the ability's world is still at hand.
  _stomp.end(world());
  CharacterAbility::OnDestroy_callback();
}

void AngryStomp::OnSceneRestart() {
  stopAllSequences();
  _stomp.end(world());
  KillAbility(0.0f, true);
}

// HeadButt ---------------------------------------------------------------------------------------------

void HeadButt::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "useFX", useFX);
  engine::field(v, "_radius", _radius);
  engine::field(v, "holdWeakFX", holdWeakFX);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "weakEnergyRegenTime", weakEnergyRegenTime);
  engine::field(v, "energyRegenReduceFactor", energyRegenReduceFactor);
}

void HeadButt::OnAbility_Ready() {
  // The effect appears at the aimed spot, whereas the search below is centred on the caster, so
  // the two can be apart.
  _butt.begin(*this, useFX, cdata()._aimedSpot);
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  std::vector<engine::physics::Collider*> near;
  // Without a physics service the list stays empty and the butt is treated as having found nobody.
  if (physics)
    near = physics->overlapSphere(casterPos(*this), _radius, villagerPlayerMask(), engine::physics::Triggers::Ignore);
  if (near.empty()) {
    lib::sleep(*this, DriverEffect::kSeconds + 0.2f);
    return;
  }
  // Takes the first collider in the order the query returns them, which need not be the nearest.
  // If it belongs to no character nothing is glued, and the effect's sequence still ends the
  // ability.
  if (Character* c = near.front() ? mfx::characterOf(near.front()->gameObject()) : nullptr)
    c->GlueAbility(*this, 0.0f, 999999);
  engine::log::info("Ability Start end " + typeName());
}

void HeadButt::OnAbilityDestroy() { _butt.end(world()); }

void HeadButt::OnDestroy_callback() {
  _butt.end(world());
  CharacterAbility::OnDestroy_callback();
}

void HeadButt::OnSceneRestart() {
  stopAllSequences();
  _butt.end(world());
  KillAbility(0.0f, true);
}

// InsecureSlap -----------------------------------------------------------------------------------------

void InsecureSlap::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_numAffectedTargets", _numAffectedTargets);
  engine::field(v, "_radius", _radius);
  engine::field(v, "_damage", _damage);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
}

void InsecureSlap::OnAbility_Ready() {
  FoundCharacters found;
  NearestCharsSphere_numLimited(found, world(), casterChest(*this), _radius, _numAffectedTargets,
                                QuickLayerMask::get().enemyOfplayer, true);
  // Handles rather than pointers, because the list is used to decide the ability's end and a
  // chosen monster may be gone by then.
  engine::SmallVector<engine::Handle<Character>, 8> chosen;
  for (Character* m : found) {
    lib::shortEffect(world(), _vfx_prefab, mfx::chestPos(*m), nullptr, "InsecureSlap", 1.0f);
    m->GlueAbility(*this, 0.0f, 999999);
    chosen.push_back(engine::Handle<Character>(m));
  }
  AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>>(chosen.data(), chosen.size()), 0.0f);
}

std::optional<HealthChange_AbilOutput> InsecureSlap::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* t = cdata().currTargChar.get();
  if (!t) return std::nullopt;
  // This entry is what the automatic kill set up in OnAbility_Ready watches for: once the chosen
  // targets are all in the trashcan, the ability ends.
  trashcan().insert(t->id());
  return HealthChange_AbilOutput(_damage, true);
}

void InsecureSlap::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

}  // namespace hw
