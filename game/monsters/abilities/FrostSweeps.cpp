/*
 * Avalanche and ImpalingShards leave the row of chunks and the search for targets to their
 * IceSweep member, then glue themselves onto the characters it returned and answer GiveStatChanges
 * with percent_dmg. The row is a sequence of its own that kills the ability after taking away the
 * last chunk, so the ability's lifetime follows its row. Destruction and restart both go through
 * IceSweep::end, which stops the row before removing chunks. Shatter has no row: it glues itself
 * to characters around its pivot, lasts one second, and keeps the ids of those already hit.
 */
#include "game/monsters/abilities/FrostSweeps.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/abilities/InertAbilities.h"

namespace hw {

namespace {
// Falls back to the ability's own position once the owner is gone, so the row and its computed
// duration still have a starting point.
glm::vec3 casterPos(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().position();
  return a.transform().position();
}
}  // namespace

// IceSweep ---------------------------------------------------------------------------------------------

float IceSweep::rowSeconds(float length) {
  // The stand time counts once, because chunks vanish at the pace they appeared: with 4 chunks the
  // row lasts 1.0 + 4 * 0.1 = 1.4 s.
  return kStandSeconds + kChunkSeconds * static_cast<float>(CharacterAbility::lineUp_count(length, kChunkStep));
}

std::vector<Character*> IceSweep::begin(CharacterAbility& ability, const mfx::TemplateRef& chunk, float radius) {
  Character* caster = ability._owner();
  const glm::vec3 start = casterPos(ability);
  const glm::vec3 tangent = caster ? caster->transform().right() : glm::vec3(1, 0, 0);
  const glm::vec3 destination = ability.cdata()._aimedSpot;
  _row.start(row(engine::Handle<CharacterAbility>(&ability), this, start, tangent, destination,
                 mfx::findTemplate(chunk, ability.typeName().c_str())));
  return lib::sweptCharacters(ability.world(), start, destination, 2.0f, radius,
                              MiscFunctions::combineCollisionLayers({"Villager", "Player"}));
}

// Placing and removing overlap: chunk i is placed at about i * 0.1 s and removed at about 1.0 + i
// * 0.1 s, so each stands for about a second.
engine::Sequence IceSweep::row(engine::Handle<CharacterAbility> ability, IceSweep* sweep, glm::vec3 start,
                               glm::vec3 tangent, glm::vec3 destination, const engine::content::Template* chunk) {
  // `sweep` lives inside the ability: it is read only after the handle was found alive.
  CharacterAbility* a = ability.get();
  if (!a) co_return;
  sweep->_chunks.clear();
  // Placement runs as a sequence of the ability and fills `_chunks` while this row waits, so the
  // list must stay in place until both are done.
  a->startSequence(CharacterAbility::LineUp_prefabObjects(&a->world(), start, destination, chunk, &sweep->_chunks,
                                                          kChunkStep, QuickLayerMask::get().projectileSurface,
                                                          kChunkSeconds));
  CharacterAbility::tangentScatter_objects(sweep->_chunks, tangent, 1.0f, true, false);
  co_await engine::WaitSeconds{kStandSeconds};
  for (size_t i = 0;; ++i) {
    // The ability can be destroyed during any wait, so it is looked up again before `sweep` is
    // touched; the size is also read afresh on each pass.
    a = ability.get();
    if (!a) co_return;  // its destruction removed the chunks
    if (i >= sweep->_chunks.size()) break;
    if (engine::GameObject* go = sweep->_chunks[i].get()) a->world().destroy(go);
    co_await engine::WaitSeconds{kChunkSeconds};
  }
  sweep->_chunks.clear();
  // Kept last, since `sweep` is part of the ability that ends here.
  a->KillAbility(0.0f);
}

void IceSweep::end(engine::World& world) {
  // The row goes first, so it cannot resume and walk the list while the chunks are being
  // destroyed. Callers may run this more than once for the same sweep.
  _row.stop();
  lib::destroyAll(world, _chunks);
}

// Avalanche --------------------------------------------------------------------------------------------

void Avalanche::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_frostBitePrefab", _frostBitePrefab);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_radius", _radius);
  engine::field(v, "percent_dmg", percent_dmg);
}

void Avalanche::OnAbility_Ready() {
  const std::vector<Character*> hits = _sweep.begin(*this, _vfx_prefab, _radius);
  if (hits.empty()) {
    // With nobody to hit, the object still has to outlive its row, which needs the ability alive
    // to remove the chunks; 0.2 s is the margin, so a 1.4 s row gives 1.6 s.
    lib::sleep(*this, IceSweep::rowSeconds(glm::distance(casterPos(*this), cdata()._aimedSpot)) + 0.2f);
    return;
  }
  engine::log::info("gluing frost bites onto the hit targets");
  std::vector<Character*> glued;
  for (Character* c : hits) {
    engine::GameObject* go =
        mfx::spawn(world(), _frostBitePrefab, c->transform().position(), glm::quat(1, 0, 0, 0), nullptr, "Avalanche");
    if (FrostBite* mark = go ? go->getComponent<FrostBite>() : nullptr) {
      // The mark receives this ability's data before it is glued, so it is already filled in when
      // the character gets it.
      copy_my_cdata_into_other(mark->cdata());
      // The huge duration leaves the end to the mark itself, which goes by its own age and its
      // character's state.
      c->GlueAbility(*mark, 99999.0f, 999999);
    } else if (go) {
      engine::log::warning("Avalanche: the frost-bite template has no FrostBite; no mark");
      // Without a FrostBite nothing would ever end the spawned object, so it is removed here.
      world().destroy(go);
    }
    // `hits` repeats a character for each of its colliders: one with two colliders gets two marks,
    // but the avalanche itself is glued to it once.
    if (std::find(glued.begin(), glued.end(), c) == glued.end()) {
      glued.push_back(c);
      c->GlueAbility(*this, 0.0f, 999999);
    }
  }
  engine::log::info("Ability Start end " + typeName());
}

std::optional<HealthChange_AbilOutput> Avalanche::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  // Nothing records who was hit, so each call yields the change again, unlike Shatter.
  return HealthChange_AbilOutput(percent_dmg, true);
}

void Avalanche::OnAbilityDestroy() { _sweep.end(world()); }

void Avalanche::OnDestroy_callback() {
  _sweep.end(world());  // also when the object is destroyed without a kill
  CharacterAbility::OnDestroy_callback();
}

void Avalanche::OnSceneRestart() {
  // Placement is one of the ability's sequences; stopping it before the sweep ends keeps it from
  // adding chunks after the list was destroyed.
  stopAllSequences();
  _sweep.end(world());
  KillAbility(0.0f, true);
}

// ImpalingShards ---------------------------------------------------------------------------------------

void ImpalingShards::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "_radius", _radius);
  engine::field(v, "percent_dmg", percent_dmg);
}

void ImpalingShards::OnAbility_Ready() {
  const std::vector<Character*> hits = _sweep.begin(*this, _vfx_prefab, _radius);
  if (hits.empty()) {
    // Same wait as in Avalanche: the object must last until its row has removed the chunks.
    lib::sleep(*this, IceSweep::rowSeconds(glm::distance(casterPos(*this), cdata()._aimedSpot)) + 0.2f);
    return;
  }
  for (Character* c : hits) c->GlueAbility(*this, 0.0f, 999999);
  engine::log::info("Ability Start end " + typeName());
}

std::optional<HealthChange_AbilOutput> ImpalingShards::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  return HealthChange_AbilOutput(percent_dmg, true);
}

void ImpalingShards::OnAbilityDestroy() { _sweep.end(world()); }

void ImpalingShards::OnDestroy_callback() {
  _sweep.end(world());  // also when the object is destroyed without a kill
  CharacterAbility::OnDestroy_callback();
}

void ImpalingShards::OnSceneRestart() {
  // Placement stops before the chunks are removed, as in Avalanche::OnSceneRestart.
  stopAllSequences();
  _sweep.end(world());
  KillAbility(0.0f, true);
}

// Shatter ----------------------------------------------------------------------------------------------

void Shatter::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "actorEffect", actorEffect);
  engine::field(v, "victimEffect", victimEffect);
  engine::field(v, "range", range);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "scaleDevider", scaleDevider);
  engine::field(v, "debugAssumeTheyFrostBite", debugAssumeTheyFrostBite);
}

void Shatter::OnAbility_Ready() {
  trashCan.clear();
  CheckCharsBySphere_thenGlueAbil(*this, mfx::pivotPos(*this), range, QuickLayerMask::get().friendlyToPlayer, 0.0f,
                                  99999, true);
  if (engine::GameObject* fx = lib::timedEffect(world(), actorEffect, casterPos(*this), glm::quat(1, 0, 0, 0),
                                                "Shatter", 2.0f)) {
    // The effect grows with the range: the defaults give 5 * 1.5 / 2.13, about 3.5. A zero divider
    // falls back to scale 1 instead of dividing by it.
    const float s = scaleDevider != 0.0f ? range * 1.5f / scaleDevider : 1.0f;
    fx->transform().setLocalScale(glm::vec3(s));
  }
  startSequence(lifetime());
}

engine::Sequence Shatter::lifetime() {
  co_await engine::WaitSeconds{1.0f};
  KillAbility(0.0f);
}

std::optional<HealthChange_AbilOutput> Shatter::GiveStatChanges(const std::vector<CharacterAbility*>& others) {
  // This test comes before the id is recorded, so a character without a mark is not used up and
  // can still be hit if it gains one within the second.
  if (!debugAssumeTheyFrostBite && !FrostBite::foundIn(others)) return std::nullopt;
  Character* c = cdata().currTargChar.get();
  if (!c || trashCan.contains(c->id())) return std::nullopt;
  // Recorded on the first hit, so later calls for the same character return nothing and spawn no
  // second effect.
  trashCan.insert(c->id());
  lib::timedEffect(world(), victimEffect, c->transform().position(), glm::quat(1, 0, 0, 0), "Shatter", 2.0f);
  return HealthChange_AbilOutput(percent_dmg, true);
}

void Shatter::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

}  // namespace hw
