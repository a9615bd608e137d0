/*
 * Implements two melee strikes and the weapon trail that they share. On ready, a strike reads its
 * numbers from ability parameters, glues itself to the victims in reach and arranges its own end;
 * GiveStatChanges then delivers the damage and puts the victim in the trashcan. Separately,
 * animation events arrive through the owner's receiver and drive SkeletonSwoosh, whose live trail
 * holds back the automatic kill. The receiver is remembered at subscription so that the same one
 * is unsubscribed when the ability is destroyed.
 */
#include "game/monsters/abilities/SkeletonAbilities.h"

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/MonsterAnimEvents_Receiver.h"
#include "game/monsters/kinds/MonsterKinds.h"

namespace hw {

namespace {

// Null without an owner, and also when the owner's receiver is absent or of another type; callers
// then skip the subscription.
MonsterAnimEvents_Receiver* receiverOf(const Character* owner) {
  return owner ? dynamic_cast<MonsterAnimEvents_Receiver*>(owner->animEvents_receiver()) : nullptr;
}

}  // namespace

// The fade-in text must match exactly, while fade-out is searched for inside the string, so "fade
// out trail THEN DESTROY IT" both hides the trail and asks for its destruction. Other strings are
// ignored.
void SkeletonSwoosh::onEvent(const Guaranteed_AnimEvent& e, engine::Transform* palm, const mfx::TemplateRef& prefab) {
  const std::string_view s = e._stringParam;
  if (s == "fade in trail") {
    // A repeated fade-in reuses the living trail. A null palm only prevents creation; an existing
    // trail is still shown.
    if (!hasTrail() && palm) {
      if (const engine::content::Template* t = mfx::findTemplate(prefab, "skeleton strike"))
        _vfxTrail_instance = SwooshVFX_helper::try_Instantiate_SwooshTrail(palm, t);
    }
    if (Abil_VFX_Swoosher* trail = _vfxTrail_instance.get()) trail->Show(e._floatParam, true);
  } else if (s.find("fade out trail") != std::string::npos) {
    if (Abil_VFX_Swoosher* trail = _vfxTrail_instance.get())
      trail->Hide(e._floatParam, s.find("THEN DESTROY IT") != std::string::npos, true);
  }
}

// Gash ----------------------------------------------------------------------------------------------

void Gash::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_swooshTrail_prefab", _swooshTrail_prefab);
  engine::fieldInRange(v, "_radius", _radius, 0.0f, 1000.0f);  // metres
}

void Gash::OnAbility_Ready() {
  // Parameters are given as positive damage, while a health loss is negative: 20 becomes -20.
  _dmg_pcnt0_100 = -getParameter_value(*this, "_dmgDealt_pcnt");
  // Turns a percentage change into a factor: 50 gives 1.5, 0 gives 1 and -25 gives 0.75.
  _scaleDmgTaken_pcnt = (getParameter_value(*this, "_scaleDmgTaken_pcnt") + 100.0f) / 100.0f;
  _scaleDmgTaken_dur = getParameter_value(*this, "_scaleDmgTaken_dur");
  FoundCharacters found;
  CheckCharsBySphere_thenGlueAbil(found, *this, mfx::pivotPos(*this), _radius, QuickLayerMask::get().friendlyToPlayer,
                                  0.0f, 99999, true);
  // With nobody in reach there is no victim whose trashcan entry could lead to the automatic kill,
  // so the ability ends here.
  if (found.empty()) {
    KillAbility(0);
    return;
  }
  engine::SmallVector<engine::Handle<Character>, kMaxQueried> victims;
  for (Character* c : found) victims.push_back(engine::Handle<Character>(c));
  AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>>(victims.data(), victims.size()), 2.0f);
  // Keeps the ability alive while the trail exists, so that it can still receive the fade-out
  // event that hides or destroys it.
  PreventAutoKill_untilSuch([this] { return !_swoosh.hasTrail(); });
  _owner_asSkeleton = dynamic_cast<DeliriousSkeleton*>(_owner());
}

std::optional<HealthChange_AbilOutput> Gash::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  if (!victim) return std::nullopt;
  // Records the victim as dealt with; the automatic kill set up in OnAbility_Ready waits for these
  // entries.
  trashcan().insert(victim->id());
  float h = _dmg_pcnt0_100;
  // The loss is adjusted before the record is plugged in below, so this adjustment cannot include
  // the strike's own scaling.
  sct().health_StatChange_usualAdjust(h);
  victim->Plug_statChange_EnhancementCopy(
      StatChange_EnhancementType::Taken, *this, AbilityGist::Physical,
      e_coeffs(StatName::health, 1.0f, _scaleDmgTaken_pcnt, mfx::now(*this) + _scaleDmgTaken_dur));
  return HealthChange_AbilOutput(h, true);
}

void Gash::Subscribe_AnimCallback_ifNeeded() {
  if (MonsterAnimEvents_Receiver* r = receiverOf(_owner())) {
    r->_on_abil_VFX_event.add({this, &Gash::OnAnimCallback});
    _receiver = r;
  }
}

// Uses the remembered receiver rather than the owner, which may no longer be available. If the
// receiver is gone or was never found, the cast gives null and there is nothing to remove.
void Gash::OnAbilityDestroy() {
  if (auto* r = dynamic_cast<MonsterAnimEvents_Receiver*>(_receiver.get()))
    r->_on_abil_VFX_event.remove({this, &Gash::OnAnimCallback});
}

void Gash::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void Gash::OnAnimCallback(const Guaranteed_AnimEvent& e, const std::string& abil_CodeName) {
  // The event carries an ability's code name, and events meant for another ability must not move
  // this trail.
  if (abil_CodeName != "Gash") return;
  DeliriousSkeleton* skeleton = _owner_asSkeleton.get();
  // A trail that already exists still gets its events after the skeleton is gone, so it can be
  // faded out.
  if (!skeleton && !_swoosh.hasTrail()) return;  // only a skeleton's blade gets a trail
  _swoosh.onEvent(e, skeleton ? skeleton->rightPalm_swooshTransf() : nullptr, _swooshTrail_prefab);
}

// RecklessCut ---------------------------------------------------------------------------------------

void RecklessCut::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_swooshTrail_prefab", _swooshTrail_prefab);
}

// A target exactly at _abilRange counts as in reach. Unlike Gash, a miss does not kill the ability
// here: the list is simply empty, the trail can still play, and the timed kill bounds the
// ability's life.
void RecklessCut::OnAbility_Ready() {
  _abilRange = getParameter_value(*this, "_abilRange");
  _dmg = -getParameter_value(*this, "_dmg");
  _owner_asSkeleton = dynamic_cast<DeliriousSkeleton*>(_owner());
  engine::Handle<Character> listed;  // the target when in reach (a list of one or none)
  if (Character* t = cdata()._targetAtBirthTime.get()) {
    if (glm::distance(mfx::pivotPos(*this), t->transform().position()) <= _abilRange) {
      t->GlueAbility(*this, 0.0f, 99999999);
      listed = engine::Handle<Character>(t);
    }
  }
  AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>>(&listed, listed ? 1 : 0), 3.0f);
  PreventAutoKill_untilSuch([this] { return !_swoosh.hasTrail(); });
  AutoKillAfter(5.0f);
}

std::optional<HealthChange_AbilOutput> RecklessCut::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  Character* victim = cdata().currTargChar.get();
  if (!victim) return std::nullopt;
  trashcan().insert(victim->id());
  float h = _dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void RecklessCut::Subscribe_AnimCallback_ifNeeded() {
  if (MonsterAnimEvents_Receiver* r = receiverOf(_owner())) {
    r->_on_abil_VFX_event.add({this, &RecklessCut::OnAnimCallback});
    _receiver = r;
  }
}

void RecklessCut::OnAbilityDestroy() {
  if (auto* r = dynamic_cast<MonsterAnimEvents_Receiver*>(_receiver.get()))
    r->_on_abil_VFX_event.remove({this, &RecklessCut::OnAnimCallback});
}

void RecklessCut::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0, true);
}

void RecklessCut::OnAnimCallback(const Guaranteed_AnimEvent& e, const std::string& abil_CodeName) {
  if (abil_CodeName != "RecklessCut") return;
  DeliriousSkeleton* skeleton = _owner_asSkeleton.get();
  // Without a skeleton the palm is null, so no trail is created, but an existing one can still be
  // shown or hidden.
  _swoosh.onEvent(e, skeleton ? skeleton->rightPalm_swooshTransf() : nullptr, _swooshTrail_prefab);
}

}  // namespace hw
