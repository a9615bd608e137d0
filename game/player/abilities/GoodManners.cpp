/*
 * Keeps a movement-speed bonus on villagers while the ability is equipped and withdraws it for a
 * while when the ability fires. Equipping subscribes to the villagers' init-completed notice and
 * also sweeps those already present, so early and late arrivals pass through the same grant check.
 * Firing removes the bonus, starts a countdown on the frame driver and glues the ability to nearby
 * enemies, whose damage is then worked out target by target. The record of bonus holders, the
 * countdown and the equipped flag are static, so all instances share them. When the countdown ends
 * it offers the bonus to everyone again.
 */
#include "game/player/abilities/GoodManners.h"

#include <algorithm>

#include "engine/core/clamped_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/StatRequestor.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/PlayerAbil_Tools.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

namespace {

const engine::TypeInfo* villagerClass() {
  return engine::TypeRegistry::instance().findByName(GoodManners::kVillagerClassName);
}

}  // namespace

void GoodManners::describeFields(engine::FieldVisitor& v) {
  CharacterAbility_withLastableVFX::describeFields(v);
  engine::field(v, "_vfx_Prefab", _vfx_Prefab);
  engine::field(v, "_rndAudio", _rndAudio);
  engine::field(v, "_audioSrc", _audioSrc);
}

void GoodManners::ResetClassWide() {
  subscribeToVillagers(false);
  _villagers_withSpeedBoost.clear();
  _remainingSeconds_NoSpeedBoost = 0;
  _noSpeedBoost_countdownRoutine_static = {};
  _countdownHost.reset();
  _equipped = false;
}

// Not a pure query: when the sequence handle is set but the host is dead, it clears the leftovers,
// so a countdown lost with its host cannot block the bonus for good.
bool GoodManners::isCountdownRunning() {
  if (!_noSpeedBoost_countdownRoutine_static) return false;
  if (_countdownHost.get()) return true;
  // Its host (the scene's frame driver) is gone: the countdown went with it.
  _noSpeedBoost_countdownRoutine_static = {};
  _remainingSeconds_NoSpeedBoost = 0;
  return false;
}

// A null argument would match an entry whose villager is gone, since both resolve to null.
// tryGiveExtraSpeed therefore asks isVillager first, which rejects null.
bool GoodManners::holdsBonus(const Character* villager) {
  return std::any_of(_villagers_withSpeedBoost.begin(), _villagers_withSpeedBoost.end(),
                     [villager](const engine::Handle<Character>& h) { return h.get() == villager; });
}

void GoodManners::subscribeToVillagers(bool subscribe) {
  const engine::TypeInfo* cls = villagerClass();
  if (!cls) return;
  // The delegate is built afresh on every call, so unsubscribing relies on two delegates to the
  // same static function comparing equal.
  const OneArgFunctionPointer::DelegateType cb(&GoodManners::tryGiveExtraSpeed);
  if (subscribe)
    Character::OnCharacterInitCompleted_subscribe(cls->type, cb);
  else
    Character::OnCharacterInitCompleted_unsbubscribe(cls->type, cb);
}

void GoodManners::OnEquipped_byPlayer(Character* player) {
  // Must be set before the sweep below, because tryGiveExtraSpeed refuses while the flag is false.
  _equipped = true;
  subscribeToVillagers(true);
  if (!player) return;
  CharacterListLease villagers(player->world());
  player_abils::livingVillagers(player->world(), *villagers);
  // Villagers still initialising are skipped here and get the bonus from their init-completed
  // notice instead.
  for (Character* v : *villagers)
    if (v->initCompleted()) tryGiveExtraSpeed(v);
}

void GoodManners::OnUnequipped_byPlayer(Character* player) {
  if (player) {
    CharacterListLease villagers(player->world());
    player_abils::livingVillagers(player->world(), *villagers);
    for (Character* v : *villagers)
      if (v->initCompleted()) tryRemoveExtraSpeed(v);
  }
  // A running countdown is left alone. When it ends, its sweep finds the flag false and grants
  // nothing, unless the ability has been equipped again by then.
  subscribeToVillagers(false);
  _equipped = false;
  // Villagers that are gone leave the record too.
  _villagers_withSpeedBoost.erase(std::remove_if(_villagers_withSpeedBoost.begin(), _villagers_withSpeedBoost.end(),
                                                 [](const engine::Handle<Character>& h) { return !h.get(); }),
                                  _villagers_withSpeedBoost.end());
}

void GoodManners::tryGiveExtraSpeed(engine::Object* obj) {
  if (!_equipped || isCountdownRunning()) return;
  auto* villager = dynamic_cast<Character*>(obj);
  // isVillager also catches the null of a failed cast. The record check makes repeated offers
  // harmless: a villager holds one coefficient however often it is offered.
  if (!player_abils::isVillager(villager) || holdsBonus(villager)) return;
  _villagers_withSpeedBoost.emplace_back(villager);
  const engine::TypeInfo* cls = engine::TypeRegistry::instance().find<GoodManners>();
  // Being static, this has no instance to ask, so the percentage is looked up through the player
  // by class. A value of 20 gives the coefficient 1 + 20 / 100 = 1.2.
  const float increase = CharacterAbility::getParameter_value(PlayerCharacter::instance(), cls, "_speedIncrease");
  villager->character_stats().Set_tempChange_Coeff(StatRequestor::ofType<GoodManners>(), StatName::movement_speed,
                                                   1.0f + increase / 100.0f, -1.0f);
}

// Acts only on recorded villagers, so a second removal does nothing. The coefficient is found by
// the same requestor type and stat that tryGiveExtraSpeed used to set it; change them together.
void GoodManners::tryRemoveExtraSpeed(Character* villager) {
  auto it = std::find_if(_villagers_withSpeedBoost.begin(), _villagers_withSpeedBoost.end(),
                         [villager](const engine::Handle<Character>& h) { return h.get() == villager; });
  if (it == _villagers_withSpeedBoost.end()) return;
  _villagers_withSpeedBoost.erase(it);
  if (villager)
    villager->character_stats().tryRmv_TempChangeCoeff_forType(typeid(GoodManners), StatName::movement_speed);
}

void GoodManners::setSpeedChange_onEveryVillager(engine::World& world, bool isGive) {
  CharacterListLease villagers(world);
  player_abils::livingVillagers(world, *villagers);
  for (Character* v : *villagers) {
    if (isGive)
      tryGiveExtraSpeed(v);
    else
      tryRemoveExtraSpeed(v);
  }
}

void GoodManners::OnAbility_Ready() {
  _sec_beforeEffectRestore = getParameter_value(*this, "_secBeforeEffectRestore");
  _numAffectedMonsters = engine::clampedTrunc<int32_t>(getParameter_value(*this, "_numAffectedMonsters"));
  // The parameter is a positive amount and health changes are signed, so 25 is stored as -25.
  _healthDmgToTarget = -getParameter_value(*this, "_healthDmgToTarget");
  _maxRange = getParameter_value(*this, "_maxRange");
  player_abils::playRandom(_audioSrc.get(), _rndAudio);
  setSpeedChange_onEveryVillager(world(), false);

  // Two countdowns would both subtract from the one shared remaining time, so a use during a
  // running countdown stops the old one first.
  if (isCountdownRunning())
    if (Core* host = _countdownHost.get()) host->stopSequence(_noSpeedBoost_countdownRoutine_static);
  _noSpeedBoost_countdownRoutine_static = {};
  _countdownHost.reset();
  if (Core* core = Core::instance()) {
    _remainingSeconds_NoSpeedBoost = _sec_beforeEffectRestore;
    // Recorded before the sequence starts, because the body of countdown reads its host from here.
    _countdownHost = engine::Handle<Core>(core);
    _noSpeedBoost_countdownRoutine_static =
        core->startSequence(countdown(engine::Handle<GoodManners>(this), _sec_beforeEffectRestore));
  }

  if (Character* knight = _owner()) {
    FoundCharacters found;
    NearestCharsSphere_numLimited(found, world(), player_abils::chestPos(*knight), _maxRange, _numAffectedMonsters,
                                  QuickLayerMask::get().enemyOfplayer, true);
    for (Character* t : found) {
      t->GlueAbility(*this, 0.0f, 999999);
      if (auto* fx = player_abils::spawnEffect(world(), _vfx_Prefab, player_abils::chestPos(*t), glm::quat(1, 0, 0, 0)))
        _vfx_instances.emplace_back(fx);
    }
  }
  kill_VFX_ParticleSystems_delayed(_vfx_instances, 0.7f, 3.0f);
  // The instance may go before the countdown does, which is why the countdown holds it through a
  // handle and not a raw pointer.
  AutoKillAfter(5.0f);
}

engine::Sequence GoodManners::countdown(engine::Handle<GoodManners> ability, float seconds) {
  _remainingSeconds_NoSpeedBoost = seconds;
  Core* host = _countdownHost.get();
  engine::World* world = host ? &host->world() : nullptr;
  while (_remainingSeconds_NoSpeedBoost > 0) {
    co_await engine::NextFrame{};
    _remainingSeconds_NoSpeedBoost -= world ? world->clock().deltaTime : 0.0f;
  }
  _remainingSeconds_NoSpeedBoost = 0;
  // The countdown has to be cleared before the sweep: tryGiveExtraSpeed turns everyone away while
  // isCountdownRunning is true.
  _noSpeedBoost_countdownRoutine_static = {};
  _countdownHost.reset();
  if (world) setSpeedChange_onEveryVillager(*world, true);
  // Matters when the restore time is shorter than the 5 s auto-kill: with 3 s, the instance is
  // ended here at 3 s.
  if (GoodManners* a = ability.get(); a && !a->isAlmostDisabled()) a->KillAbility();
}

std::optional<HealthChange_AbilOutput> GoodManners::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  Character* target = cdata().currTargChar.get();
  if (!target) return std::nullopt;
  trashcan().insert(target->id());
  AggroCurrTarg_atOwner(*target, 7);
  if (auto* brain = dynamic_cast<AbilityBrain*>(target->abilityBrain()))
    brain->tryInterrupt_MyAbility(_owner(), cdata()._interruptTimePenalty);
  // The adjustment works on a copy, so the member keeps the raw damage for the next target.
  float h = _healthDmgToTarget;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

void GoodManners::OnSceneRestart() {
  // Stops this instance's own sequences; the countdown was started on Core and is not among them.
  stopAllSequences();
  KillAbility(0, true);
}

}  // namespace hw
