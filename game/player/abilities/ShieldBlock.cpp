/*
 * Keeps a list of protected characters: entering it plugs an enhancement into the character, and
 * leaving it takes the enhancement out. Every update scans the villagers and compares their
 * distance with the list, while the owner is entered once by hand at ready. Stop order, scene
 * restart and destruction all empty the list through releaseAll, and _channelEnded then blocks new
 * entries. The dome component handles visuals alone; it has no say in who is protected.
 */
#include "game/player/abilities/ShieldBlock.h"

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/content/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/e_coeffs.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/PlayerAbil_Tools.h"
#include "game/presentation/anim/DoubleAudioSource.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

namespace {

bool isVillagerOrKnight(const Character* c) {
  return player_abils::isVillager(c) || dynamic_cast<const PlayerCharacter*>(c) != nullptr;
}

}  // namespace

void ShieldBlock::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_triggerZoneAndVFX_prefab", _triggerZoneAndVFX_prefab);
  engine::field(v, "_rndAudio", _rndAudio);
  engine::field(v, "_audioSource", _audioSource);
}

// Compares resolved pointers. An entry whose character is gone resolves to null and would match a
// null c, so callers check for null first.
bool ShieldBlock::isProtected(const Character* c) const {
  return std::any_of(_protectedChars.begin(), _protectedChars.end(),
                     [c](const engine::Handle<Character>& h) { return h.get() == c; });
}

void ShieldBlock::OnAbility_Ready() {
  _shieldDuration = getParameter_value(*this, "_shieldDuration");
  _shieldRange = getParameter_value(*this, "_shieldRange");
  // Without this parameter _healthAbsorb stays 0, and leaving the dome grants no absorb.
  if (hasParameter_value(*this, "_healthAbsorb")) {
    _healthAbsorb = getParameter_value(*this, "_healthAbsorb");
    _healthAbsorb_dur = getParameter_value(*this, "_healthAbsorb_Dur");
  }
  Character* knight = _owner();
  if (!knight) return;
  const glm::vec3 at = knight->transform().position();
  const glm::quat rot = knight->transform().rotation();
  // The scans measure distance from this transform, so it must be placed before the first scan
  // below.
  transform().setPosition(at);
  if (engine::GameObject* dome = player_abils::spawnEffect(world(), _triggerZoneAndVFX_prefab, at, rot)) {
    if (auto* vfx = dome->getComponent<ShieldBlock_VFX>()) {
      _triggerZoneAndVFX_instance = engine::Handle<ShieldBlock_VFX>(vfx);
      vfx->Launch(this, at, rot, _shieldRange);
    }
  }
  if (DoubleAudioSource* src = _audioSource.get()) {
    RandomAudioScriptableObj* set =
        _rndAudio.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_rndAudio);
    if (set) src->CrossFade(set->GetRandomClip(), 1.0f, 0.1f, 0.0f, PitchVariation::variate_10_percent_up_down);
  }
  Search_EnteredExited_villagers();
  // The scan covers villagers, so the knight is entered here and distance does not release him.
  OnVillagerOrPlayer_Entered(knight);
}

void ShieldBlock::AbilityUpdate() {
  if (_channelEnded) return;
  Search_EnteredExited_villagers();
  // A duration of 4 ends the channel by itself once the age passes 14 seconds. A negative duration
  // counts as 0.
  if (world().clock().time - bournTime() > std::max(0.0f, _shieldDuration) + kSafetyOverrun)
    OnAbilityChanneled_ShouldStop(nullptr);
}

// Acts on changes alone: a villager inside but unlisted enters, one outside but listed leaves. A
// distance equal to the range counts as inside. The loop walks the leased list because both
// handlers modify _protectedChars. A villager missing from the leased list is not released here;
// its entry waits for releaseAll.
void ShieldBlock::Search_EnteredExited_villagers() {
  CharacterListLease villagers(world(), &_scanBuffer);
  player_abils::livingVillagers(world(), *villagers);
  const glm::vec3 here = transform().position();
  for (Character* v : *villagers) {
    const float d = glm::length(v->transform().position() - here);
    const bool inside = d <= _shieldRange;
    const bool prot = isProtected(v);
    if (inside && !prot)
      OnVillagerOrPlayer_Entered(v);
    else if (!inside && prot)
      OnVillagerOrPlayer_Leave(v);
  }
}

float ShieldBlock::Get_AbilityChanneled_Progress01() {
  // Reports a finished channel and avoids dividing by zero. Otherwise a 4 second channel at age 1
  // gives 0.25.
  if (_shieldDuration <= 0) return 1.0f;
  return std::clamp(static_cast<float>((world().clock().time - bournTime()) / _shieldDuration), 0.0f, 1.0f);
}

void ShieldBlock::OnVillagerOrPlayer_Entered(Character* c) {
  // The isProtected test keeps a character from being listed and enhanced twice.
  if (isAlmostDisabled() || _channelEnded || !c || c->is_will_die() || isProtected(c) || !isVillagerOrKnight(c)) return;
  _protectedChars.emplace_back(c);
  const e_coeffs none(StatName::health, 1.0f, 0.0f, -1.0f);
  // OnVillagerOrPlayer_Leave removes this by the same type, ability, gist and stat, so change the
  // two calls together.
  c->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Taken, *this, AbilityGist::All, none);
}

void ShieldBlock::OnVillagerOrPlayer_Leave(Character* c) {
  auto it = std::find_if(_protectedChars.begin(), _protectedChars.end(),
                         [c](const engine::Handle<Character>& h) { return h.get() == c; });
  // Erased before the checks below, so a dying character also loses its entry although the rest is
  // skipped.
  if (it != _protectedChars.end()) _protectedChars.erase(it);
  if (!c || c->is_will_die() || !isVillagerOrKnight(c)) return;
  c->Remove_statChange_Enhancements(StatChange_EnhancementType::Taken, *this, AbilityGist::All, StatName::health,
                                    false);
  if (_healthAbsorb > 0) {
    CharacterStats& stats = c->character_stats();
    // Removal by type also reaches an absorb left by an earlier ShieldBlock instance, so the new
    // one replaces it.
    stats.Rmv_a_statAbsorb_byObjType(typeid(ShieldBlock), StatName::health);
    stats.Add_a_statAbsorb(*this, StatName::health, _healthAbsorb, _healthAbsorb_dur);
  }
}

// Works from the back until the list is empty, dropping entries whose character is gone. Since it
// goes through OnVillagerOrPlayer_Leave, characters still protected at the end get the absorb too.
// A second call finds an empty list and does nothing.
void ShieldBlock::releaseAll() {
  while (!_protectedChars.empty()) {
    Character* c = _protectedChars.back().get();
    if (!c) {
      _protectedChars.pop_back();
      continue;
    }
    OnVillagerOrPlayer_Leave(c);
    // A dying character leaves the list without its release work; its record goes with it.
    if (!_protectedChars.empty() && _protectedChars.back().get() == c) _protectedChars.pop_back();
  }
}

void ShieldBlock::OnAbilityChanneled_ShouldStop(Character*) {
  if (_channelEnded) return;
  KillAbility(1.5f, true);
  releaseAll();
  // Makes a repeated stop order return early and ends the scans in AbilityUpdate, which could
  // otherwise take villagers still inside the dome back in.
  _channelEnded = true;
  if (ShieldBlock_VFX* dome = _triggerZoneAndVFX_instance.get()) dome->EndVFX_thenDestroy_GameObj();
}

void ShieldBlock::OnSceneRestart() {
  stopAllSequences();
  // The restart releases the protection too (the knight stays in the scene) and closes the dome.
  releaseAll();
  _channelEnded = true;
  // The closing sequence runs on the dome's own component, so stopping this ability's sequences
  // does not cut it short.
  if (ShieldBlock_VFX* dome = _triggerZoneAndVFX_instance.get()) dome->EndVFX_thenDestroy_GameObj();
  KillAbility(0, true);
}

void ShieldBlock::OnAbilityDestroy() {
  releaseAll();
  // A dome that is already closing has _isActive false; the test avoids starting a second closing
  // sequence on it.
  if (ShieldBlock_VFX* dome = _triggerZoneAndVFX_instance.get(); dome && dome->_isActive)
    dome->EndVFX_thenDestroy_GameObj();
}

// ShieldBlock_VFX --------------------------------------------------------------------------------------

void ShieldBlock_VFX::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_vfx_animation", _vfx_animation);
  engine::field(v, "_showVFX_CLIP", _showVFX_CLIP);
  engine::field(v, "_hideVFX_CLIP", _hideVFX_CLIP);
}

void ShieldBlock_VFX::Launch(ShieldBlock* ability, glm::vec3 position, glm::quat rotation,
                             float thisZoneRadius_meters) {
  _isActive = true;
  _shieldBlock_instance = engine::Handle<ShieldBlock>(ability);
  // Turns the radius into a diameter: a radius of 5 gives a scale of 10 on each axis.
  transform().setLocalScale(glm::vec3(1.0f) * thisZoneRadius_meters * 2.0f);
  transform().setPosition(position);
  transform().setRotation(rotation);
  if (engine::animation::ClipPlayer* p = _vfx_animation.get(); p && !_showVFX_CLIP.empty()) p->play(_showVFX_CLIP.name);
}

void ShieldBlock_VFX::EndVFX_thenDestroy_GameObj() {
  // Cleared at once, while the object lives on until the closing clip has run.
  _isActive = false;
  startSequence(closing(this));
}

engine::Sequence ShieldBlock_VFX::closing(ShieldBlock_VFX* self) {
  // Stays 0 when the player or clip is missing, so the dome is still destroyed, just without a
  // closing animation.
  float length = 0;
  if (engine::animation::ClipPlayer* p = self->_vfx_animation.get(); p && !self->_hideVFX_CLIP.empty()) {
    p->play(self->_hideVFX_CLIP.name);
    if (const engine::animation::AnimationClip* clip = p->find(self->_hideVFX_CLIP.name)) length = clip->length;
  }
  co_await engine::WaitSeconds{length};
  self->world().destroy(&self->gameObject());
}

}  // namespace hw
