/*
 * Supports fellow monsters with heals and shields, drains nearby foes, and turns a target's
 * movement into a health absorb. CorruptFeeding and HorrorWardship share one path: gather the
 * monsters around the pivot, pick the most wounded and glue to it. Leech and DryingTorpor do their
 * work as glued targets call GiveStatChanges, the latter paying out steps that AbilityUpdate has
 * counted. Absorbs are keyed by the ability that added them, so the shielding abilities remember
 * their target and withdraw the shield on each way out, before the ability is gone.
 */
#include "game/monsters/abilities/SupportAndDrains.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/clamped_cast.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "game/monsters/abilities/LibraryFx.h"

namespace hw {

namespace {
/// The monsters within the range of the pivot (dying ones skipped), the caster added when asked.
void monstersAround(CharacterAbility& a, float range, bool includeOwner, CharacterAbility::FoundCharacters& found) {
  // The flag only adds the caster; it does not filter out one the sphere has found. An added
  // caster skips the range and dying tests, is never listed twice, and is left out when the list
  // already holds kMaxQueried entries.
  CharacterAbility::CheckCharsBySphere(found, a.world(), mfx::pivotPos(a), range, QuickLayerMask::get().monster, true);
  Character* caster = a._owner();
  if (includeOwner && caster && std::find(found.begin(), found.end(), caster) == found.end() &&
      found.size() < CharacterAbility::kMaxQueried)
    found.push_back(caster);
}
// Gives effects a parent to follow: the chest bone where there is one, otherwise the character's
// own object.
engine::GameObject* chestObject(Character& c) {
  engine::Transform* t = c.chestBone_Transf();
  return t ? &t->gameObject() : &c.gameObject();
}
}  // namespace

// Null entries are skipped and an empty span gives null, which callers must handle. On a tie the
// earlier character wins: ratios 0.9, 0.4, 0.4 pick the second.
Character* support_mostWounded(std::span<Character* const> characters) {
  Character* best = nullptr;
  float bestRatio = 0.0f;
  for (Character* c : characters) {
    if (!c) continue;
    const float r = c->character_stats().stat_pcntOfMax(StatName::health);
    // The `!best` test lets the first character in whatever its ratio; against the starting 0.0
    // alone no healthy ratio would ever be lower.
    if (!best || r < bestRatio) {
      best = c;
      bestRatio = r;
    }
  }
  return best;
}

// CorruptFeeding ---------------------------------------------------------------------------------------

void CorruptFeeding::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "searchRange", searchRange);
  engine::field(v, "healPercent", healPercent);
  engine::field(v, "includeOwnerInSearch", includeOwnerInSearch);
}

void CorruptFeeding::OnAbility_Ready() {
  FoundCharacters found;
  monstersAround(*this, searchRange, includeOwnerInSearch, found);
  Character* fed = support_mostWounded(std::span<Character* const>(found.data(), found.size()));
  if (!fed) {
    // With nobody to glue to, GiveStatChanges would never be called and nothing else would end the
    // ability.
    KillAbility(0.0f);
    return;
  }
  fed->GlueAbility(*this, 0.0f, 999999);
}

std::optional<HealthChange_AbilOutput> CorruptFeeding::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* fed = cdata().currTargChar.get();
  // The trashcan entry limits the heal to one, even if the target asks again before the kill has
  // taken effect.
  if (!fed || isTrashcanned(*fed)) return std::nullopt;
  trashcan().insert(fed->id());
  lib::shortEffect(world(), _vfx_prefab, mfx::chestPos(*fed), chestObject(*fed), "CorruptFeeding", 1.5f);
  KillAbility(0.0f);
  return HealthChange_AbilOutput(healPercent, true);
}

void CorruptFeeding::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

// HorrorWardship ---------------------------------------------------------------------------------------

void HorrorWardship::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_prefab", _vfx_prefab);
  engine::field(v, "lastingTime", lastingTime);
  engine::field(v, "searchRange", searchRange);
  engine::field(v, "includeOwnerInSearch", includeOwnerInSearch);
  engine::field(v, "absorbPercentage", absorbPercentage);
}

void HorrorWardship::OnAbility_Ready() {
  FoundCharacters found;
  monstersAround(*this, searchRange, includeOwnerInSearch, found);
  Character* warded = support_mostWounded(std::span<Character* const>(found.data(), found.size()));
  // Written as a negated comparison so that a NaN duration is refused along with zero and negative
  // ones.
  if (!warded || !(lastingTime > 0.0f)) {
    KillAbility(0.0f);
    return;
  }
  // Remembered before the shield is added, because removeShield() finds the character only through
  // this handle.
  _warded = warded;
  warded->GlueAbility(*this, 0.0f, 999999);
  warded->character_stats().Add_a_statAbsorb(*this, StatName::health, absorbPercentage, lastingTime);
  lib::shortEffect(world(), _vfx_prefab, mfx::chestPos(*warded), chestObject(*warded), "HorrorWardship", 1.0f);
  // The shield is keyed by the ability and goes with it: it lives exactly as long as the shield.
  AutoKillAfter(lastingTime);
}

// Resetting the handle makes later calls do nothing, so the several exits can each call it. A
// character that is already gone is simply skipped.
void HorrorWardship::removeShield() {
  if (Character* c = _warded.get()) c->character_stats().Forget_a_statAbsorb(*this, StatName::health);
  _warded.reset();
}

void HorrorWardship::OnAbilityDestroy() { removeShield(); }

void HorrorWardship::OnDestroy_callback() {
  removeShield();
  CharacterAbility::OnDestroy_callback();
}

void HorrorWardship::OnSceneRestart() {
  stopAllSequences();
  removeShield();
  KillAbility(0.0f, true);
}

// Leech ------------------------------------------------------------------------------------------------

void Leech::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_effect", _vfx_effect);
  engine::field(v, "_vfx_effectHitTarget", _vfx_effectHitTarget);
  engine::field(v, "range", range);
  engine::field(v, "lifesteal_percent", lifesteal_percent);
}

void Leech::OnAbility_Ready() {
  _served.clear();
  const glm::vec3 at = mfx::pivotPos(*this);
  lib::timedEffect(world(), _vfx_effect, at, glm::quat(1, 0, 0, 0), "Leech", 3.0f);
  // The foes found are glued by the search itself; the caster is glued separately below, and that
  // happens even when no foe was found.
  for (Character* v : CheckCharsBySphere_thenGlueAbil(*this, at, range, QuickLayerMask::get().monsterProjectileAbil,
                                                      0.0f, 99999, true))
    lib::timedEffect(world(), _vfx_effectHitTarget, v->transform().position() + glm::vec3(0, 10, 0),
                     glm::quat(1, 0, 0, 0), "Leech", 4.0f);
  if (Character* caster = _owner()) caster->GlueAbility(*this, 0.0f, 999999);
  // It has no end of its own: its ticks are given in the first frame, then it waits.
  AutoKillAfter(inert::kSafetyAge);
}

// Each target is served once, tracked by id. The caster's gain is a fixed amount and not the sum
// of what was drained: with `lifesteal_percent` at 5 and three victims, each victim gets -5 and
// the caster +5.
std::optional<HealthChange_AbilOutput> Leech::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* t = cdata().currTargChar.get();
  if (!t || _served.contains(t->id())) return std::nullopt;
  _served.insert(t->id());
  return HealthChange_AbilOutput(t == _owner() ? lifesteal_percent : -lifesteal_percent, true);
}

void Leech::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

// DryingTorpor -----------------------------------------------------------------------------------------

int32_t DryingTorpor::countSteps(glm::vec3& prevPos, glm::vec3 now, float threshold) {
  if (!(threshold > 0.0f)) return 0;
  const glm::vec3 d = now - prevPos;
  const float e = glm::length(d);
  // A non-finite distance must not get through, or the division below would write NaN into
  // `prevPos` and spoil the later counts.
  if (!(e > threshold) || !std::isfinite(e)) return 0;
  const int32_t steps = engine::clampedTrunc<int32_t>(e / threshold);
  prevPos = now - std::fmod(e, threshold) * (d / e);
  return steps;
}

void DryingTorpor::OnAbility_Ready() {
  _abilBirthTime = mfx::now(*this);
  _targ = cdata()._targetAtBirthTime;
  _gainDur = getParameter_value(*this, "_gainDur");
  _removeAfterDur = getParameter_value(*this, "_removeAfterDur");
  _healAbsorb_eachTime = getParameter_value(*this, "_healAbsorb_eachTime");
  _numToApply = 0;
  Character* t = _targ.get();
  if (!t) {
    KillAbility(0.0f);  // nothing to count on: it would wait for a restart
    return;
  }
  // Counting starts from where the target stands now, so earlier movement earns nothing.
  _prevPos = t->transform().position();
  t->GlueAbility(*this, 0.1f, 99999999);
  // Its ticks come from the target: once the target is gone nothing would end it.
  AutoKillAfter(std::max(0.0f, _removeAfterDur) + 0.5f);
}

void DryingTorpor::AbilityUpdate() {
  // Movement earns steps only during the first `_gainDur` seconds; steps already counted remain to
  // be paid out.
  if (mfx::now(*this) - _abilBirthTime > _gainDur) return;
  Character* t = _targ.get();
  if (!t) return;
  _numToApply += countSteps(_prevPos, t->transform().position(), _threshold);
}

// Pays out the counted steps as one absorb and gives no health change itself. Three steps worth 10
// each at age 2 of 6 s add 30 for the remaining 4 s, so absorbs added at different times run out
// together. The age check is reached only when no steps are pending.
std::optional<HealthChange_AbilOutput> DryingTorpor::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  const float age = mfx::now(*this) - _abilBirthTime;
  if (_numToApply != 0) {
    if (Character* t = cdata().currTargChar.get()) {
      t->character_stats().Add_a_statAbsorb(*this, StatName::health,
                                            _healAbsorb_eachTime * static_cast<float>(_numToApply),
                                            _removeAfterDur - age);
      _shielded = true;
    }
    _numToApply = 0;
  } else if (age > _removeAfterDur) {
    KillAbility(0.0f);
  }
  return std::nullopt;
}

void DryingTorpor::removeShield() {
  // The flag spares the target a removal when no shield was ever added, and clearing it first
  // turns repeated calls into no-ops.
  if (!_shielded) return;
  _shielded = false;
  if (Character* t = _targ.get()) t->character_stats().Forget_a_statAbsorb(*this, StatName::health);
}

void DryingTorpor::OnAbilityDestroy() { removeShield(); }

void DryingTorpor::OnDestroy_callback() {
  removeShield();
  CharacterAbility::OnDestroy_callback();
}

void DryingTorpor::OnSceneRestart() {
  stopAllSequences();
  // Withdrawn before the kill, while the ability that keys the shield still exists.
  removeShield();
  KillAbility(0.0f, true);
}

}  // namespace hw
