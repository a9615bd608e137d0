/*
 * On ready, the ability reads its parameters, takes the cooldown bonus, then finds the nearest
 * enemies and glues itself to them. The number found is kept in _encounteredTargets, and
 * GiveStatChanges later divides the shared damage by it for the current target. Effect and sound
 * run as two delayed sequences beside this, with no influence on damage. The second class runs on
 * its own and picks a texture row for the fist particles from the camera's position.
 */
#include "game/player/abilities/RapidPunch.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void RapidPunch::describeFields(engine::FieldVisitor& v) {
  PlayerCharacterAbility::describeFields(v);
  engine::field(v, "_mainVfx_Prefab", _mainVfx_Prefab);
  engine::field(v, "_sounds", _sounds);
  engine::field(v, "_audioSrc", _audioSrc);
}

void RapidPunch::Subscribe_AnimCallback_ifNeeded() {
  _anim.subscribe(_owner(), player_abils::AnimEventLink::Handler(this, &RapidPunch::OnAnimEvent));
}

void RapidPunch::OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender) {
  if (sender != "RapidPunch") return;
  if (e._stringParam == "shake camera") player_abils::shakeCamera_medium();
}

void RapidPunch::OnAbility_Ready() {
  _maxRange = getParameter_value(*this, "_maxRange");
  _numTargets = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numTargets"));
  // Damage is held as a negative health change, so a parameter of 90 is stored as -90.
  // GiveStatChanges relies on this sign when it applies the cap.
  _sharedDealtDmg = -getParameter_value(*this, "_sharedDealtDamage");
  _maxDmg_0_100 = -getParameter_value(*this, "_maxDmg");
  _cdwn_reduce_sec = getParameter_value(*this, "_cdwn_reduce_sec");
  // Needs _cdwn_reduce_sec, so it must follow the line that reads it.
  ApplyCooldownBonus();

  _encounteredTargets = 0;
  if (Character* knight = _owner()) {
    FoundCharacters targets;
    NearestCharsSphere_numLimited(targets, world(), player_abils::chestPos(*knight), _maxRange, _numTargets,
                                  QuickLayerMask::get().enemyOfplayer, true);
    // Set before the first glue, so that GiveStatChanges divides by the full count whenever it is
    // called.
    _encounteredTargets = static_cast<int32_t>(targets.size());
    for (Character* t : targets) t->GlueAbility(*this, 0.0f, 1);
  }
  startSequence(effectSequence(this));
  startSequence(soundSequence(this));
  AutoKillAfter(3.0f);
}

void RapidPunch::ApplyCooldownBonus() {
  if (_cdwn_reduce_sec == 0) return;
  Character* knight = _owner();
  auto* brain = knight ? dynamic_cast<AbilityBrain*>(knight->abilityBrain()) : nullptr;
  AbilityManager* catalogue = AbilityManager::instance();
  const AbilityInfo* mine = catalogue ? catalogue->getAbilityInfo(_type()) : nullptr;
  // A non-null mine also proves that catalogue is non-null, which the lookup below depends on.
  if (!brain || !mine) return;
  const std::span<const AbilityClass> history = brain->abilCooldowns().history_of_UsedAbils();
  // Entry 0 is the current use, so a single entry means there is no earlier use to judge.
  if (history.size() <= 1) return;
  const AbilityInfo* previous = catalogue->getAbilityInfo(history[1]);
  if (!previous || previous->abilityIntent != AbilityIntent::Offensive) return;
  brain->abilCooldowns().addToCooldown(*mine, -_cdwn_reduce_sec);
}

std::optional<HealthChange_AbilOutput> RapidPunch::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target || _encounteredTargets <= 0) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  // Both values are negative, so max picks the weaker hit. With -90 shared and a cap of -40, two
  // targets would get -45 and are held to -40, while three get -30.
  float h = std::max(_maxDmg_0_100, _sharedDealtDmg / static_cast<float>(_encounteredTargets));
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

engine::Sequence RapidPunch::effectSequence(RapidPunch* self) {
  co_await engine::WaitSeconds{0.3f};
  // The pivot is looked up after the wait, so the effect appears where the pivot is by then, or at
  // the ability itself when there is no pivot.
  engine::GameObject* pivot = self->cdata()._ability_pivot.get();
  const glm::vec3 at = pivot ? pivot->transform().position() : self->transform().position();
  Character* knight = self->_owner();
  const glm::quat rot = knight ? player_abils::yawOnly(knight->transform().rotation()) : glm::quat(1, 0, 0, 0);
  player_abils::spawnShortEffect(self->world(), self->_mainVfx_Prefab, at, rot, 2.0f, 1.0f);
}

engine::Sequence RapidPunch::soundSequence(RapidPunch* self) {
  co_await engine::WaitSeconds{0.27f};
  player_abils::playRandom(self->_audioSrc.get(), self->_sounds);
}

void RapidPunch::OnSceneRestart() {
  // Stopped first, so an effect or sound still waiting out its delay does not start after the
  // restart.
  stopAllSequences();
  KillAbility(0, true);
}

void RapidPunch::OnAbilityDestroy() { _anim.unsubscribe(); }

// RapidPunch_fistOrientRelCamera -------------------------------------------------------------------

void RapidPunch_fistOrientRelCamera::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_fist_System", _fist_System);
}

// The sign of the up axis against forward x toCamera decides the row. With forward +z and up +y, a
// camera at +x gives a cross product along +y and row 0; a camera at -x gives -y and row 1.
int RapidPunch_fistOrientRelCamera::rowFor(glm::vec3 fistPos, glm::vec3 fistForward, glm::vec3 fistUp,
                                           glm::vec3 cameraPos) {
  const glm::vec3 c = cameraPos - fistPos;
  const glm::vec3 cr = glm::cross(fistForward, c);
  const float len = glm::length(cr);
  // A camera on the forward axis, or at the fist itself, gives a cross product near zero.
  // Returning here avoids dividing by that length.
  if (len < 1e-6f) return 1;
  return glm::dot(fistUp, cr / len) > 0 ? 0 : 1;
}

void RapidPunch_fistOrientRelCamera::Update_callback() {
  engine::ParticleSystem* ps = _fist_System.get();
  engine::Camera* cam = world().mainCamera();
  if (!ps || !cam) return;
  const engine::Transform& t = transform();
  ps->textureSheetAnimation.rowIndex = rowFor(t.position(), t.forward(), t.up(), cam->transform().position());
}

}  // namespace hw
