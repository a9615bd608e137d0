/*
 * Implements a single-target lash and an area growl that hurts knights and villagers while
 * strengthening other toads. Both read their parameters when they become ready, act at once from
 * the ability pivot, and then stay alive for a short while under AutoKillAfter. Harm is not
 * applied at the moment of the hit: the characters are glued to the ability, and GiveStatChanges
 * supplies the amount. The growl also keeps its main effect on the moving pivot in every update.
 */
#include "game/monsters/abilities/ToadAbilities.h"

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/kinds/MonsterKinds.h"

namespace hw {

// LashOut ----------------------------------------------------------------------------------------------

void LashOut::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx", _vfx);
}

void LashOut::OnAbility_Ready() {
  _dmg = -getParameter_value(*this, "_dmg");
  _range = getParameter_value(*this, "_range");
  Character* target = cdata()._targetAtBirthTime.get();
  const glm::vec3 pivot = mfx::pivotPos(*this);
  // Measured from the pivot to the target's chest, and the limit itself still hits: with a range
  // of 3, a distance of 3.0 lands and 3.1 does not. A miss ends the ability before any effect is
  // shown.
  if (!target || glm::distance(pivot, mfx::chestPos(*target)) > _range) {
    KillAbility(0);
    return;
  }
  engine::GameObject* p = cdata()._ability_pivot.get();
  const glm::quat rot = p ? p->transform().rotation() : transform().rotation();
  if (engine::GameObject* fx = mfx::spawn(world(), _vfx, pivot, rot, nullptr, "LashOut"))
    Core::DelayDisableParticleEmission_WithDestroy(fx, 0.1f, 2.0f);
  target->GlueAbility(*this, 0.0f, 1);
  AutoKillAfter(5.0f);
}

std::optional<HealthChange_AbilOutput> LashOut::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  float h = _dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void LashOut::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

// DeterringGrowl ----------------------------------------------------------------------------------------

void DeterringGrowl::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_main_VfxPrefab", _main_VfxPrefab);
  engine::field(v, "_empowerMonsters_vfxPrefab", _empowerMonsters_vfxPrefab);
}

void DeterringGrowl::OnAbility_Ready() {
  _dealtDmg = -getParameter_value(*this, "_dealtDmg");
  // Turned from a percentage into a fraction, so a parameter of 25 is kept as 0.25, which is also
  // what dmgIncrease() returns.
  _dmgIncrease_pcnt = getParameter_value(*this, "_dmgIncrease_pcnt") * 0.01f;
  _dmgIncrease_dur = getParameter_value(*this, "_dmgIncrease_dur");
  _range = getParameter_value(*this, "_range");
  engine::GameObject* p = cdata()._ability_pivot.get();
  const glm::quat rot = p ? p->transform().rotation() : transform().rotation();
  _main_VfxInstance = mfx::spawn(world(), _main_VfxPrefab, mfx::pivotPos(*this), rot, nullptr, "DeterringGrowl");
  Core::DelayDisableParticleEmission_WithDestroy(_main_VfxInstance.get(), 2.8f, 1.5f);
  // Both calls use the range and amounts read above, so they have to come after the parameters.
  attack_positiveChars();
  empower_nearbyToads();
  AutoKillAfter(5.0f);
}

void DeterringGrowl::empowerEffect_above(Character& c) {
  engine::Transform* helm = c.helm_Transf();
  // Parented to the helm so that the glow follows the head; a character without one carries it on
  // its own object.
  engine::GameObject* parent = helm ? &helm->gameObject() : &c.gameObject();
  if (engine::GameObject* fx = mfx::spawn(world(), _empowerMonsters_vfxPrefab, parent->transform().position(),
                                          glm::quat(1, 0, 0, 0), parent, "DeterringGrowl")) {
    Core::DelayDisableParticleEmission_WithDestroy(fx, 2.5f, 1.2f);
    // A crowd's overlapping growls show more glows than it keeps room for: the fight zone's
    // budget holds them (past it, the oldest goes).
    if (FightZone* zone = FightZone::instance()) zone->crowdEffects().admit(*fx);
  }
}

void DeterringGrowl::attack_positiveChars() {
  FoundCharacters hit;
  CheckCharsBySphere_thenGlueAbil(hit, *this, mfx::pivotPos(*this), _range, QuickLayerMask::get().player_villager,
                                  99999.0f, 99999, true);
  for (Character* c : hit) empowerEffect_above(*c);
}

void DeterringGrowl::empower_nearbyToads() {
  Character* self = _owner();
  // This sphere is centred on the growling toad, not on the pivot that attack_positiveChars uses,
  // so the two areas do not quite coincide. Without an owner the ability's own position serves.
  const glm::vec3 from = self ? self->transform().position() : transform().position();
  FoundCharacters monsters;
  CheckCharsBySphere(monsters, world(), from, _range, QuickLayerMask::get().enemyOfplayer, true);
  // The expiry is a point in time, not a duration: a growl at 100 s lasting 6 s ends its bonus at
  // 106 s.
  const float until = mfx::now(*this) + _dmgIncrease_dur;
  for (Character* m : monsters) {
    // Only other toads get the bonus, a factor of 1.25 for a stored 0.25, while the loop below
    // shows the effect on every monster found.
    if (m != self && dynamic_cast<ToadMonster_Char*>(m))
      m->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Dealt, *this, AbilityGist::All,
                                         e_coeffs(StatName::health, 1.0f, 1.0f + _dmgIncrease_pcnt, until));
  }
  for (Character* m : monsters) empowerEffect_above(*m);
}

// The main effect was spawned without a parent, so its position and rotation are copied from the
// pivot here. Once either of them is gone, the update does nothing.
void DeterringGrowl::AbilityUpdate() {
  engine::GameObject* fx = _main_VfxInstance.get();
  engine::GameObject* p = cdata()._ability_pivot.get();
  if (!fx || !p) return;
  fx->transform().setPosition(p->transform().position());
  fx->transform().setRotation(p->transform().rotation());
}

std::optional<HealthChange_AbilOutput> DeterringGrowl::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  // Adjusts a local copy, so each character hit starts from the same stored damage.
  float h = _dealtDmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void DeterringGrowl::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
