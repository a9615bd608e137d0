/*
 * Strikes the nearest enemies and keeps, in one list shared by all instances, the time at which
 * each knight last used the ability. The ready step compares that time with the present to fix the
 * extra damage, then glues the targets, renews the haste bonus and spawns the spin trail.
 * GiveStatChanges later applies the values fixed at ready. Animation events create, show and hide
 * the weapon trail, and the instance's automatic end waits while that trail exists. The spin trail
 * object moves itself along its arc and then destroys itself.
 */
#include "game/player/abilities/RhythmOfFury.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

// The reference points into the entry list, so use it at once: a later insert or clear can
// invalidate it.
double& RhythmOfFury::RecentUseTimes::operator[](engine::Handle<Character> knight) {
  for (Entry& e : _entries)
    if (e.knight == knight) return e.time;
  return _entries.emplace_back(Entry{knight, kNoUseYet}).time;
}

// Unlike operator[], this adds no entry for an unknown knight, so reading a time leaves the list
// unchanged.
const double* RhythmOfFury::RecentUseTimes::find(engine::Handle<Character> knight) const {
  for (const Entry& e : _entries)
    if (e.knight == knight) return &e.time;
  return nullptr;
}

RhythmOfFury::RecentUseTimes& RhythmOfFury::charToAbil_recentTime() {
  // Built on the first call and kept until the program ends, so times would carry over between
  // scenes without the clear in OnSceneWithPlayerStart.
  static RecentUseTimes map;
  return map;
}

double RhythmOfFury::recentTime(const Character* c) {
  const double* t = charToAbil_recentTime().find(engine::Handle<Character>(const_cast<Character*>(c)));
  return t ? *t : kNoUseYet;
}

void RhythmOfFury::OnSceneWithPlayerStart(bool) {
  auto& map = charToAbil_recentTime();
  map.clear();
  for (const auto& k : PlayerCharacter::ST_allPlayers())
    if (PlayerCharacter* p = k.get()) map[engine::Handle<Character>(p)] = kNoUseYet;
}

void RhythmOfFury::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_rndAudio", _rndAudio);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_swooshTrail_prefab", _swooshTrail_prefab);
  engine::field(v, "_spinTrailVfx_prefab", _spinTrailVfx_prefab);
}

void RhythmOfFury::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &RhythmOfFury::OnAnimEvent));
}

void RhythmOfFury::OnAbility_Ready() {
  Character* knight = _owner();
  const double now = world().clock().time;
  // Must be read before the new time is stored below. Otherwise now - last would be 0 and a use
  // would count as following itself.
  const double last = recentTime(knight);
  const float timePeriod = getParameter_value(*this, "_timePeriod");
  // With a period of 4, a use at 10 after one at 6 gets the bonus, since 4 <= 4. With no earlier
  // use the gap is 10 + 99999, far outside the window.
  _isExtraDmg = isWithinWindow(now, last, timePeriod);
  _extraDmg_toAdd = -getParameter_value(*this, "_extraDmg_toAdd");
  _dealtDmg = -getParameter_value(*this, "_dealtDmg");
  _maxRange = getParameter_value(*this, "_maxRange");
  const int32_t numTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numTargets"));
  // Without this parameter both haste fields stay 0, and the haste step further down is skipped.
  if (hasParameter_value(*this, "_hasteBonus_Dur")) {
    _hasteBonus_Duration = getParameter_value(*this, "_hasteBonus_Dur");
    _hasteBonus_Pcnt = getParameter_value(*this, "_hasteBonus_Pcnt");
  }
  if (knight) charToAbil_recentTime()[engine::Handle<Character>(knight)] = now;
  AutoKillAfter(kSafetyMaxAge);

  engine::GameObject* pivot = cdata()._ability_pivot.get();
  const glm::vec3 centre = pivot ? pivot->transform().position() : transform().position();
  engine::SmallVector<engine::Handle<Character>, 8> targets;
  FoundCharacters found;
  NearestCharsSphere_numLimited(found, world(), centre, _maxRange, numTargets, QuickLayerMask::get().enemyOfplayer,
                                true);
  for (Character* t : found) {
    t->GlueAbility(*this, 0.0f, 9999999);
    targets.emplace_back(t);
  }
  player_abils::playRandom(_audioSrc.get(), _rndAudio);
  AutoKill_ifTrashcanned_allThese(targets, 3.0f);
  // Holds off the automatic end while the trail handle still resolves. If no trail was ever
  // created the handle is empty and nothing is held up.
  PreventAutoKill_untilSuch([this] { return !_vfxTrail_instance.get(); });

  if (knight && _hasteBonus_Pcnt > 0) {
    CharacterStats& stats = knight->character_stats();
    // Removal goes by type, so it also reaches the bonus set by an earlier instance; without it
    // the two could stack. A _hasteBonus_Pcnt of 0.2 becomes a coefficient of 1.2.
    stats.tryRmv_TempChangeCoeff_forType(typeid(RhythmOfFury), StatName::haste);
    stats.Set_tempChange_Coeff(*this, StatName::haste, 1.0f + _hasteBonus_Pcnt, _hasteBonus_Duration);
  }
  if (knight && !_spinTrailVfx_prefab.empty()) {
    if (engine::GameObject* go = player_abils::spawnEffect(world(), _spinTrailVfx_prefab,
                                                           knight->transform().position(), glm::quat(1, 0, 0, 0)))
      if (auto* spin = go->getComponent<RhythmOfFury_spinTrailVfx>())
        spin->Init(&knight->gameObject(), glm::vec3(0, 1.25f, 0), 0.5f);
  }
}

void RhythmOfFury::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  if (sender != "RhythmOfFury") return;
  Character* knight = _owner();
  if (e._stringParam == "fade in trail") {
    // A trail is created when none is alive, so a repeated fade-in event shows the existing one
    // again.
    if (!_vfxTrail_instance.get() && knight) {
      const engine::content::Template* t =
          _swooshTrail_prefab.empty() ? nullptr : _swooshTrail_prefab.get();
      if (t)
        _vfxTrail_instance =
            SwooshVFX_helper::try_Instantiate_SwooshTrail(*knight, t, CharacterBodypart::rightPalmGrip_Transf, true);
    }
    if (Abil_VFX_Swoosher* trail = _vfxTrail_instance.get()) trail->Show(e._floatParam, true);
  } else if (e._stringParam.find("fade out trail") != std::string::npos) {
    if (Abil_VFX_Swoosher* trail = _vfxTrail_instance.get())
      trail->Hide(e._floatParam, e._stringParam.find("THEN DESTROY IT") != std::string::npos, true);
  }
}

std::optional<HealthChange_AbilOutput> RhythmOfFury::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  // Both amounts are negative, so -50 with an extra -20 gives -70. The flag was fixed at ready, so
  // a later use by the knight does not alter this one's hits.
  float h = _dealtDmg + (_isExtraDmg ? _extraDmg_toAdd : 0.0f);
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void RhythmOfFury::OnSceneRestart() {
  stopAllSequences();
  // Hide comes before the reset, since the handle is what reaches the trail. Once it is reset, the
  // condition set at ready no longer sees a trail.
  if (Abil_VFX_Swoosher* trail = _vfxTrail_instance.get()) trail->Hide(0, true, true);
  _vfxTrail_instance.reset();
  KillAbility(0, true);
}

void RhythmOfFury::OnAbilityDestroy() { _anim.unsubscribe(); }

// RhythmOfFury_spinTrailVfx ---------------------------------------------------------------------------

void RhythmOfFury_spinTrailVfx::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::fieldInRange(v, "numDegrees", numDegrees, -3600.0f, 3600.0f);
}

// Maps progress to an angle centred on the pivot's forward direction. With 140 degrees, t = 0
// gives -70, 0.5 gives 0 (straight ahead) and 1 gives +70, at 2.5 units from the raised pivot
// point. The pivot is read on each call, so the arc follows its movement and turning. If the pivot
// is gone, the object stays where it is.
glm::vec3 RhythmOfFury_spinTrailVfx::orbitPosition(float t) const {
  engine::GameObject* p = _pivot.get();
  if (!p) return transform().position();
  const float angle = glm::radians(-numDegrees / 2 + (numDegrees)*std::clamp(t, 0.0f, 1.0f));
  // A positive angle about the up axis turns +z toward +x.
  const glm::vec3 d = glm::angleAxis(angle, glm::vec3(0, 1, 0)) * p->transform().forward();
  return p->transform().position() + _vertOffset + 2.5f * d;
}

void RhythmOfFury_spinTrailVfx::Init(engine::GameObject* pivot, glm::vec3 vertOffset, float duration) {
  _pivot = engine::Handle<engine::GameObject>(pivot);
  _vertOffset = vertOffset;
  _duration = duration;
  // Placed at the start of the arc now, because sweep waits before its first move.
  transform().setPosition(orbitPosition(0));
  startSequence(sweep(this));
}

engine::Sequence RhythmOfFury_spinTrailVfx::sweep(RhythmOfFury_spinTrailVfx* self) {
  co_await engine::WaitSeconds{0.2f};
  // Taken after the wait, so the delay does not use up part of the sweep.
  const double start = self->world().clock().time;
  // The lower bound keeps a zero or negative duration from breaking the division below.
  const float duration = std::max(1e-4f, self->_duration);
  for (;;) {
    const float t = std::clamp(static_cast<float>((self->world().clock().time - start) / duration), 0.0f, 1.0f);
    self->transform().setPosition(self->orbitPosition(t));
    // Checked after the move, and t is clamped to 1, so the object reaches the exact end of the
    // arc before it is destroyed.
    if (t >= 1.0f) {
      self->world().destroy(&self->gameObject());
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace hw
