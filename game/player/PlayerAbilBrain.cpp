/*
 * Carries an ability of the knight from the permission check to the release of its holds.
 * useAbility starts the cooldown, spawns the ability and records it as the recent one; the
 * movement holds and later channel handling then work from that record. While a channel runs, the
 * per-frame update polls its progress, and a tap or an interruption can end it sooner.
 * _chanelledAbil_askedToStop keeps the polling from ending the same channel twice and is cleared
 * by the next use. Inventory records and gear notices go through replaceable functions that get
 * defaults in onCreated.
 */
#include "game/player/PlayerAbilBrain.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/FastFunc.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerAbilUpgrades.h"
#include "game/scenes/SceneDifficulty.h"

namespace hw {

namespace {

constexpr engine::animation::ParamKey kAnimIdParam{"Abil Anim_id int"};
constexpr engine::animation::ParamKey kChannelFinalizeParam{"Abil Channelled Finalize"};
// In effect no time limit: it keeps the release time far ahead of the clock, so a channel's holds
// end with the channel and not by timeout.
constexpr double kChannelHoldSec = 9999999;

const PlayerAbilUpgrades& upgradeStages() {
  static const PlayerAbilUpgrades stages;  // an immutable table
  return stages;
}

// A null class gives an empty name, which matches no entry in the id table and so leads to
// animation id 0.
std::string_view className(AbilityClass c) { return c ? std::string_view(c->name) : std::string_view(); }

}  // namespace

// Module_Movement_and_Anim --------------------------------------------------------------------------

int32_t Module_Movement_and_Anim::AbilType_to_anim_IDint(std::string_view name) {
  // These numbers are written straight into the animator's integer parameter, so a change here has
  // to be matched in the animator. Ids start at 1 because 0 is the answer for an unlisted name:
  // "Apathy" gives 1, while "apathy" gives 0.
  static constexpr std::array<std::pair<std::string_view, int32_t>, 11> kIds{{{"Apathy", 1},
                                                                              {"CalmingStar", 2},
                                                                              {"ColdReproach", 3},
                                                                              {"FutureHopes", 4},
                                                                              {"GoodManners", 5},
                                                                              {"GroupStrike", 6},
                                                                              {"PeerPressure", 7},
                                                                              {"RapidPunch", 8},
                                                                              {"ShieldBlock", 9},
                                                                              {"RhythmOfFury", 10},
                                                                              {"DenialStomp", 11}}};
  for (const auto& [n, id] : kIds)
    if (n == name) return id;
  return 0;
}

void Module_Movement_and_Anim::InitMe_duringStart(PlayerAbilBrain* abilBrain,
                                                  PlayerKnightLocomotion* playerLocomotion) {
  _playerAbilBrain = abilBrain;
  _playerLocomotion = playerLocomotion;
}

PlayerAbilBrain* Module_Movement_and_Anim::brain() const { return _playerAbilBrain.get(); }

void Module_Movement_and_Anim::PlayAnim_usingAbil(AbilityClass abilityType, const AbilityInfo& /*abil_info*/) {
  PlayerAbilBrain* b = brain();
  if (!b) return;
  if (engine::animation::Animator* a = b->_animator())
    _animIdParam.setInteger(*a, kAnimIdParam, AbilType_to_anim_IDint(className(abilityType)));
}

// Called freely, even when nothing is held: at each new use, on timeout and at a channel's end.
// The holds are quit under the same owner key they were taken with, LockOwner(this), so both sides
// must keep using it. The negative time tells UpdateMe that no release is pending.
void Module_Movement_and_Anim::ensure_noMovementRestrictions() {
  _autoRestore_movement_byTime = -9999;
  if (PlayerKnightLocomotion* loco = _playerLocomotion.get()) {
    loco->stopMoving_lock().quit_the_lock(LockOwner(this));
    loco->stopRotating_lock().quit_the_lock(LockOwner(this));
  }
}

void Module_Movement_and_Anim::RestrictMovement_if_Needed() {
  // Starting from a released state keeps the last ability's hold and release time from leaking
  // into this one, even when the new entry asks for no hold and the method returns early.
  ensure_noMovementRestrictions();
  PlayerAbilBrain* b = brain();
  PlayerKnightLocomotion* loco = _playerLocomotion.get();
  // Reads the brain's recent entry rather than taking an argument, so set_recentlyCreated has to
  // run before this method.
  const AbilityInfo* info = b ? b->AbilInfo_recentlyCreated() : nullptr;
  if (!info || !loco) return;
  // For a channel the duration works as a switch: 0 means no holds at all, whatever the movement
  // setting says.
  if (info->_isChanneled && info->_charMoveRestrict_duration == 0) return;
  switch (info->_CharMovement_whileDelayForAnim) {
    case CharMovement_whileDelayForAnim::noMove:
      loco->stopMoving_lock().Lock(LockOwner(this));
      break;
    case CharMovement_whileDelayForAnim::noMove_noRotate:
      loco->stopMoving_lock().Lock(LockOwner(this));
      loco->stopRotating_lock().Lock(LockOwner(this));
      break;
    default:
      return;
  }
  // A channel with any nonzero duration gets the very long hold, not its own number. For an
  // ordinary entry the number counts: 0.5 at clock time 12 gives 12.5, and the first update at or
  // after that time releases the holds.
  const double d = info->_isChanneled ? kChannelHoldSec : static_cast<double>(info->_charMoveRestrict_duration);
  if (d != 0) _autoRestore_movement_byTime = b->world().clock().time + d;
}

void Module_Movement_and_Anim::end_ChanellingAnim_if_need() {
  PlayerAbilBrain* b = brain();
  if (engine::animation::Animator* a = b ? b->_animator() : nullptr)
    _channelFinalizeParam.setBool(*a, kChannelFinalizeParam, true);
}

void Module_Movement_and_Anim::UpdateMe() {
  PlayerAbilBrain* b = brain();
  // Negative is the "nothing pending" mark, so an idle module stops here without touching the
  // locks.
  if (!b || _autoRestore_movement_byTime < 0) return;
  if (b->world().clock().time >= _autoRestore_movement_byTime) ensure_noMovementRestrictions();
}

// PlayerAbil_HowToCreate ----------------------------------------------------------------------------

PlayerAbil_HowToCreate::PlayerAbil_HowToCreate(PlayerAbilBrain* myBrain) : _myBrain(myBrain) {}

engine::GameObject* PlayerAbil_HowToCreate::HowToCreate(AbilityClass /*abilType*/, float& speechDelay) const {
  // Written before any lookup can fail, so the caller gets a defined delay even with a null pivot.
  speechDelay = 0.3f;
  PlayerAbilBrain* b = _myBrain.get();
  Character* owner = b ? b->OWNER() : nullptr;
  engine::Transform* grip = owner ? owner->rightPalmGrip_Transf() : nullptr;
  return grip ? &grip->gameObject() : nullptr;
}

// PlayerAbilBrain -----------------------------------------------------------------------------------

namespace {
/// The local inventory's abilities record (read at each call: the tutorial swaps the holders).
PlayerAbilBrain::Records localPlayerRecords() {
  PlayerAbilBrain::Records r;
  r.equippedNames = []() -> const std::vector<std::optional<std::string>>* {
    Inventory* inv = Inventory::getInventory_ofLocalPlayer();
    return inv ? &inv->_playerAbilities_info().equipped_inGameNames() : nullptr;
  };
  r.maxBoughtStage = [](const std::string& name) -> std::optional<int32_t> {
    Inventory* inv = Inventory::getInventory_ofLocalPlayer();
    // A missing inventory and a missing progress entry both end up as nullopt, so the parameter
    // fill treats them alike. A stored stage of 0 is different: it is a real value and allows the
    // first upgrade stage.
    const AbilProgress_Data* p = inv ? inv->_playerAbilities_info().abilName_to_abilProgressData(name) : nullptr;
    if (!p) return std::nullopt;
    return p->_maxUnockedUpgrade_ix;
  };
  return r;
}
}  // namespace

void PlayerAbilBrain::onCreated() {
  AbilityBrain::onCreated();
  (void)upgradeStages();  // the table is built here, with the knight, not on the first ability use
  if (!_playerAbilitiesInfo.equippedNames) _playerAbilitiesInfo = localPlayerRecords();
  // Captures a handle instead of this, so a copy of the function called after the brain is gone
  // finds null and does nothing. Owner and gear holder are looked up on each call, so a holder
  // replaced later is still reached.
  if (!_gearNotice)
    _gearNotice = [self = engine::Handle<PlayerAbilBrain>(this)](int32_t what, AbilityClass abilClass) {
      PlayerAbilBrain* b = self.get();
      Character* owner = b ? b->OWNER() : nullptr;
      if (auto* gear = owner ? dynamic_cast<CurrentGear_Holder*>(owner->currGear_holder()) : nullptr)
        gear->Notify_All_Gear_about_Ability(static_cast<GearAbilNotice>(what), abilClass);
    };
  _OWNER_as_player = engine::Handle<PlayerCharacter>(dynamic_cast<PlayerCharacter*>(OWNER()));
  (void)PlayerCharacter::instance();
  _abilsHowToCreate.emplace(this);
  // The module keeps its own handle to the locomotion, so _playerLocomotion must be bound before
  // this point; a later change to the field does not reach the module.
  _MoveRestrict_and_Anims.InitMe_duringStart(this, _playerLocomotion.get());
  Core::registerForUpdate(Callback0(this, &PlayerAbilBrain::OnUpdate));
  Core::register_OnSceneRestart(Callback0(this, &PlayerAbilBrain::OnSceneRestarted));
  _registered = true;
}

void PlayerAbilBrain::onDestroyed() {
  // The flag is set at the end of onCreated, so a brain destroyed without having got that far does
  // not try to remove callbacks it never added.
  if (_registered) {
    Core::unregisterForUpdate(Callback0(this, &PlayerAbilBrain::OnUpdate));
    Core::unregister_OnSceneRestart(Callback0(this, &PlayerAbilBrain::OnSceneRestarted));
  }
  AbilityBrain::onDestroyed();
}

PlayerCharacter* PlayerAbilBrain::OWNER_asPlayer() const { return _OWNER_as_player.get(); }
PlayerKnightLocomotion* PlayerAbilBrain::playerLocomotion() const { return _playerLocomotion.get(); }

void PlayerAbilBrain::tellGear(int32_t whatHappened, AbilityClass abilClass) const {
  if (_gearNotice) _gearNotice(whatHappened, abilClass);
}

// The cooldown is tested first, then the three incapacitations; an owner without an incapacitation
// component counts as free of them. A running channel is not looked at here: the button manager
// ends it before it calls useAbility.
bool PlayerAbilBrain::isAllowedToAbil(const AbilityInfo& whichAbil) const {
  const AbilsCooldownController& cd = abilCooldowns();
  if (cd.isGlobalCooldown() || cd.isAbil_onCooldown(whichAbil)) return false;
  if (Character_Incapacitations* in = incap()) {
    if (in->_incapacit_Silenced.isLocked() || in->_incapacit_dissoriented.isLocked() ||
        in->_incapacit_feared.isLocked())
      return false;
  }
  return true;
}

void PlayerAbilBrain::useAbility(const AbilityInfo& abil_info) {
  if (!isAllowedToAbil(abil_info)) return;
  if (PlayerKnightLocomotion* loco = playerLocomotion()) loco->OnAbilUsed_ForgetTouchPath();
  // The cooldown starts before the spawn and does not depend on its result, so an ability that
  // could not be made still costs its cooldown.
  abilCooldowns().Notify_willInvokeAbility(abil_info);
  // Reset for each use. Left true from an earlier channel, it would make
  // try_complete_ChanelledAbil and release_ifChannelVanished return at once for the new one.
  _chanelledAbil_askedToStop = false;
  const AbilityClass type = abil_info.abilType();
  float speechDelay = 0;
  engine::GameObject* pivot = _abilsHowToCreate ? _abilsHowToCreate->HowToCreate(type, speechDelay) : nullptr;
  CharacterAbility* ability = nullptr;
  if (AbilityInstantiator* inst = abilityInstantiator())
    ability = inst->InstantiateAbil(Abil_std_InstantiationArgs(OWNER(), &abil_info, pivot, nullptr));
  else
    engine::log::error("PlayerAbilBrain: no ability instantiator; \"" + abil_info.inGameName + "\" was not spawned");
  // Recorded even when the spawn gave null. The entry is then still known, which is how
  // RestrictMovement_if_Needed finds its settings and release_ifChannelVanished notices a channel
  // that was never made.
  set_recentlyCreated(ability, &abil_info);
  // The class of the new ability, or the catalogue's class when it already ended during set-up.
  const AbilityClass usedType =
      (ability && ability->alive() && ability->registeredType()) ? ability->registeredType() : type;
  _MoveRestrict_and_Anims.PlayAnim_usingAbil(usedType, abil_info);
  _MoveRestrict_and_Anims.RestrictMovement_if_Needed();
  tellGear(abil_info._isChanneled ? abil_channeling_started : abil_is_used, usedType);
  _usedAbilsHistory_past10.push(ability);
}

// An ability that is almost disabled counts as gone although its pointer still resolves, so one
// that is already shutting down is not asked to stop again.
bool PlayerAbilBrain::recentIsLive() const {
  CharacterAbility* a = abil_recentInstance();
  return a && !a->isAlmostDisabled();
}

// The update passes false for the force flag, so a progress of 0.99 returns false and 1 goes on to
// end the channel. An interruption passes true and skips that test. The result says whether this
// call ended a channel; a second call for the same use returns false because of the flag.
bool PlayerAbilBrain::try_complete_ChanelledAbil(bool force_instantComplete, Character* interrupterChar) {
  if (_chanelledAbil_askedToStop || !recentIsLive()) return false;
  const AbilityInfo* info = AbilInfo_recentlyCreated();
  CharacterAbility* a = abil_recentInstance();
  if (!info || !info->_isChanneled) return false;
  if (a->Get_AbilityChanneled_Progress01() < 1 && !force_instantComplete) return false;
  a->OnAbilityChanneled_ShouldStop(interrupterChar);
  _chanelledAbil_askedToStop = true;
  tellGear(abil_channeling_ended, a->registeredType());
  engine::log::debug("try_complete_ChanelledAbil");
  _MoveRestrict_and_Anims.end_ChanellingAnim_if_need();
  _MoveRestrict_and_Anims.ensure_noMovementRestrictions();
  return true;
}

// Checks only that the recent ability is live, not that it is channelled or still waiting to be
// stopped. The caller must know that a channel is running; the button manager calls it only while
// it holds a channel button. Setting the flag keeps the next update from ending the channel again.
void PlayerAbilBrain::completeChanneling_playerAbil() {
  if (!recentIsLive()) return;
  CharacterAbility* a = abil_recentInstance();
  tellGear(abil_channeling_ended, a->registeredType());
  a->OnAbilityChanneled_ShouldStop(nullptr);
  _chanelledAbil_askedToStop = true;
  _MoveRestrict_and_Anims.end_ChanellingAnim_if_need();
  _MoveRestrict_and_Anims.ensure_noMovementRestrictions();
}

bool PlayerAbilBrain::onTryInterrupt_MyChanneling(Character* interrupterChar, float /*timePenalty*/) {
  const bool r = try_complete_ChanelledAbil(true, interrupterChar);
  // When a channel was ended, the gear has already heard abil_channeling_ended from the call
  // above, so this notice comes second. It takes the class from the catalogue entry, which stays
  // available when the ability instance does not.
  if (const AbilityInfo* info = AbilInfo_recentlyCreated()) tellGear(abil_got_interrupted, info->abilType());
  return r;
}

float PlayerAbilBrain::Give_AbilityChanneled_Progress01() {
  // No live ability reads as finished rather than as 0, so a button waiting on the channel can
  // flip back instead of waiting forever.
  if (!recentIsLive()) return 1;
  return abil_recentInstance()->Get_AbilityChanneled_Progress01();
}

// While there is room, the slot after the newest is filled: with first 0 and count 3 that is slot
// 3. Once all 11 are taken, slot 0 is overwritten and first becomes 1, so index 0 now reads slot
// 1, the oldest use left. A null ability takes a slot as well.
void PlayerAbilBrain::UseHistory::push(CharacterAbility* ability) {
  if (count < slots.size()) {
    slots[(first + count++) % slots.size()] = engine::Handle<CharacterAbility>(ability);
  } else {
    slots[first] = engine::Handle<CharacterAbility>(ability);
    first = (first + 1) % slots.size();
  }
}

std::vector<CharacterAbility*> PlayerAbilBrain::usedAbilsHistory_past10() const {
  std::vector<CharacterAbility*> out;
  out.reserve(_usedAbilsHistory_past10.count);
  // Indexing counts from the oldest entry, not from slot 0, so the list stays in order of use
  // after the ring has wrapped.
  for (size_t i = 0; i < _usedAbilsHistory_past10.count; ++i) out.push_back(_usedAbilsHistory_past10[i].get());
  return out;
}

void PlayerAbilBrain::tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) {
  out.clear();
  AbilityManager* catalogue = AbilityManager::instance();
  if (!catalogue || !_playerAbilitiesInfo.equippedNames) return;
  const std::vector<std::optional<std::string>>* names = _playerAbilitiesInfo.equippedNames();
  if (!names) return;
  // Empty slots and names the catalogue lacks are kept as null, so a position in the list is still
  // the slot number. Without a catalogue or a record the list is simply empty.
  for (const auto& name : *names) out.push_back(name ? catalogue->getAbilInfo_from_InGameName(*name) : nullptr);
}

void PlayerAbilBrain::internal_fill_ExtraParams_forAbility(AbilityParamTable& table, AbilityClass abilityType) {
  AbilityManager* catalogue = AbilityManager::instance();
  const AbilityInfo* info = catalogue ? catalogue->getAbilityInfo(abilityType) : nullptr;
  if (!info || !abilityType) return;
  std::optional<int32_t> bought;
  if (_playerAbilitiesInfo.maxBoughtStage) bought = _playerAbilitiesInfo.maxBoughtStage(info->inGameName);
  // With stage 2 bought and a difficulty of 1 the result is 1, so stages 0 and 1 are applied
  // below; with nothing bought the -1 leads to the early return.
  const int32_t n = upgradeStages().appliedStageIx(abilityType->name, bought.value_or(-1),
                                                   SceneDifficulty::thisSceneDifficulty_0based());
  if (n < 0) return;
  const auto stages = upgradeStages().get_Upgrades_ofAbil(abilityType->name);
  // Stages are cumulative. A parameter at 10 with deltas of 2 in stage 0 and 3 in stage 1 ends at
  // 15; a name not yet in the table starts from its first delta. The size check keeps the index
  // within the class's own stages.
  for (int32_t i = 0; i <= n && i < static_cast<int32_t>(stages.size()); ++i)
    for (const auto& [name, delta] : stages[static_cast<size_t>(i)]->deltas()) {
      auto it = table.find(name);
      if (it == table.end())
        table.emplace(name, delta);
      else
        it->second += delta;
    }
}

// The order matters: a channel that completes normally sets the stop flag in the first call, so
// the second one leaves it alone and acts only on channels that disappeared. The timed release
// comes last and finds nothing pending if either call has already freed the knight.
void PlayerAbilBrain::OnUpdate() {
  try_complete_ChanelledAbil(false, nullptr);
  release_ifChannelVanished();
  _MoveRestrict_and_Anims.UpdateMe();
}

void PlayerAbilBrain::release_ifChannelVanished() {
  if (_chanelledAbil_askedToStop || recentIsLive()) return;
  // Before the first use there is no recent entry, and after an ordinary ability the entry is not
  // channelled; both leave here, so a timed hold of an ordinary ability is not cut short when its
  // instance ends early.
  const AbilityInfo* info = AbilInfo_recentlyCreated();
  if (!info || !info->_isChanneled) return;
  // The channel's ability is gone (a restart, its own end, or it was never made) without being
  // told to stop: its loop animation and its holds would otherwise last forever.
  _chanelledAbil_askedToStop = true;
  _MoveRestrict_and_Anims.end_ChanellingAnim_if_need();
  _MoveRestrict_and_Anims.ensure_noMovementRestrictions();
}

void PlayerAbilBrain::describeFields(engine::FieldVisitor& v) {
  AbilityBrain::describeFields(v);
  engine::field(v, "_playerLocomotion", _playerLocomotion);
}

}  // namespace hw
