/*
 * Takes a monster from deployment through engagement to death. Deploying parks it far away,
 * registers it with the fight zone and starts its spawn behaviour, whose completion callback lets
 * the matrix-brain monster start its movement controller and brain. Zero health starts a sequence
 * that announces the death, pays the reward, leaves the zone and then waits for locomotion and
 * brain before destroying the object. One-shot flags shared by these steps keep cleanup, payment
 * and spawn completion from running twice.
 */
#include "game/monsters/MonsterCharacter.h"

#include <glm/geometric.hpp>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/foundation/Core.h"
#include "engine/audio/audio_source.h"
#include "engine/content/data_assets.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
#include "game/presentation/anim/AudioMisc.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/monsters/MonsterAbilityBrain.h"
#include "game/monsters/spawning/I_MonsterSpawnBehavior.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/progression/PlayerGameplay_Info.h"

namespace hw {

namespace {
const glm::vec3 kParkedFarAway{-999999.0f, -999999.0f, -999999.0f};
}

MonsterCharacter::MonsterCharacter() { _combatantKind = CombatantKind::Monster; }

// Null when there is no brain or it is of another kind; the death sequence then does not wait for
// it.
MonsterAbilityBrain* MonsterCharacter::monsterBrain() const {
  return dynamic_cast<MonsterAbilityBrain*>(abilityBrain());
}

void MonsterCharacter::describeFields(engine::FieldVisitor& v) {
  Character::describeFields(v);
  engine::field(v, "_monsterLocomotion", _monsterLocomotion);
  engine::field(v, "_spawnBehavior", _spawnBehavior);
  engine::field(v, "_isEngaged", _isEngaged);
}

// Deploy and engagement -------------------------------------------------------------------------

void MonsterCharacter::Deploy(bool beginEngaged, engine::Object* myMonsterSpawner_couldBeNull,
                              engine::Object* spawnLink_couldBeNull, bool deployQuietly) {
  _creatorSpawner = dynamic_cast<engine::Component*>(myMonsterSpawner_couldBeNull);
  auto* spawn = dynamic_cast<I_MonsterSpawnBehavior*>(_spawnBehavior.get());
  // The spawn behaviour must be told the place before the monster is parked below; afterwards the
  // transform holds only the faraway position.
  if (spawn) spawn->notePlace_beforeDeploy(transform().position());
  gameObject().setActive(true);
  transform().setPosition(kParkedFarAway);
  if (FightZone* zone = FightZone::instance())
    zone->RegisterMonster(this);
  else
    engine::log::error("MonsterCharacter: deployed with no FightZone in the scene");
  _isEngaged = beginEngaged;
  // An engaged monster stays engaged: only an unengaged one watches the knight's distance.
  if (!_engagementCheckRegistered && !_isEngaged) {
    // The flag keeps a second deployment from registering the check twice. Until the monster is
    // moved from its parked place, the check measures the knight's distance from there.
    Core::registerForUpdate(Callback0::bound<&MonsterCharacter::verify_notEngaged>(this));
    _engagementCheckRegistered = true;
  }
  // Init hands over the spawner and link before OnDeployFinal, where the monsters below begin
  // spawning.
  if (spawn) spawn->Init(myMonsterSpawner_couldBeNull, spawnLink_couldBeNull);
  OnDeployFinal(deployQuietly);
}

// Engagement goes one way: the first time the knight is within range, the distance itself
// included, the check sets the flag and removes itself. With no knight it keeps waiting.
void MonsterCharacter::verify_notEngaged() {
  PlayerCharacter* knight = PlayerCharacter::instance();
  if (!knight) return;
  if (glm::distance(knight->transform().position(), transform().position()) > kEngageDistance) return;
  _isEngaged = true;
  Core::unregisterForUpdate(Callback0(this, &MonsterCharacter::verify_notEngaged));
  _engagementCheckRegistered = false;
}

// Core's callback points at this monster, so a check still pending must be removed before the
// monster goes away.
void MonsterCharacter::OnDestroy_callback() {
  if (_engagementCheckRegistered) {
    Core::unregisterForUpdate(Callback0(this, &MonsterCharacter::verify_notEngaged));
    _engagementCheckRegistered = false;
  }
  Character::OnDestroy_callback();
}

// Death ------------------------------------------------------------------------------------------------

void MonsterCharacter::OnZeroHealth() { startDeathCleanup(); }

void MonsterCharacter::startDeathCleanup() {
  // The zero-health latch clears when a dying monster is healed; its death still runs only once.
  if (_deathCleanupStarted) return;
  // Set before the sequence starts, so another zero-health call arriving while it runs cannot
  // begin a second one.
  _deathCleanupStarted = true;
  startSequence(DeathCleanup(engine::Handle<MonsterCharacter>(this)));
}

// With a spawn behaviour the callback is handed on for it to call; without one it runs at once,
// inside this call. Callers must be ready for completion before this returns.
void MonsterCharacter::beginSpawning(const Callback0& onComplete) {
  if (auto* behaviour = dynamic_cast<I_MonsterSpawnBehavior*>(_spawnBehavior.get()))
    behaviour->BeginSpawning(onComplete);
  else
    onComplete();
}

// Runs as a coroutine over several frames, so it holds a handle instead of a bare pointer.
// Everything before the loop happens without a frame's wait, in the call that first runs the
// sequence.
engine::Sequence MonsterCharacter::DeathCleanup(engine::Handle<MonsterCharacter> self) {
  self->notify_will_die(false);
  auto* loco = dynamic_cast<Locomotion_NavChar*>(self->locomotion_navChar());
  if (loco) loco->OnWillDie_soon();
  AbilityBrain* brain = dynamic_cast<AbilityBrain*>(self->abilityBrain());
  if (brain) brain->OnWillDie_soon();
  // Paid before the monster leaves the fight zone, because the reward depends on the zone's count
  // of aggroed monsters.
  if (!self->_rewardPaid) {
    self->_rewardPaid = true;
    self->OnSlained_GiveRewards();
  }
  if (FightZone* zone = FightZone::instance()) zone->UnregisterMonster(self.get());

  // Declared outside the loop so that a missing part is logged once and not again on each frame of
  // the wait.
  bool warnedLoco = false, warnedBrain = false;
  for (;;) {
    MonsterCharacter* m = self.get();
    // The monster may have been destroyed by something else during the wait; the handle then gives
    // null and the sequence ends.
    if (!m) co_return;
    // Both start as ready, so a part that is missing or of another kind does not hold up the
    // death.
    bool locoReady = true, brainReady = true;
    if (auto* ml = dynamic_cast<Locomotion_NavChar*>(m->_monsterLocomotion.get()))
      locoReady = ml->ready_for_finishDeath;
    else if (!warnedLoco) {
      warnedLoco = true;
      engine::log::warning("MonsterCharacter: no monster locomotion to wait for; its death does not wait for it");
    }
    if (MonsterAbilityBrain* mb = m->monsterBrain())
      brainReady = mb->ready_for_finishDeath();
    else if (!warnedBrain) {
      warnedBrain = true;
      engine::log::error(
          "MonsterCharacter: the ability brain is not a MonsterAbilityBrain; its death does not wait for it");
    }
    // Both must be ready in the same pass. If they already are on the first, the object is
    // destroyed without waiting a frame; the sequence returns right after and does not touch the
    // monster again.
    if (locoReady && brainReady) {
      m->Destroy_our_GameObj();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// The crowd size is read once and used for both the gold and the floating text, so the two agree.
// Without a zone it is 0.
void MonsterCharacter::OnSlained_GiveRewards() {
  FightZone* zone = FightZone::instance();
  const int32_t n = zone ? zone->numAggroedMonsters_nonDead() : 0;
  int32_t gold = 0;
  // A name and level with no entry in the table pay 0 silently; a missing table also pays 0 but is
  // logged.
  if (LootSpawn_Manager* loot = LootSpawn_Manager::instance()) {
    if (auto reward = loot->charName_toSlainReward(inGame_name(), Level_1based()))
      gold = gold_byCrowd(reward->_crowdSize_toGold, n);
  } else {
    engine::log::error("MonsterCharacter: no kill-reward table in the scene; the kill pays 0");
  }
  _goldPaid = gold;
  engine::Transform* chest = chestBone_Transf();
  // A monster without a chest bone uses its own position for the coins and the text.
  const glm::vec3 chestPos = chest ? chest->position() : transform().position();
  // The coins fly from the chest's point on the player's screen (its depth dropped).
  PlayerCharacter* knight = PlayerCharacter::instance();
  // The knight's own camera is preferred, with the world's main camera standing in when there is
  // no knight or the knight has none.
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  if (!cam) cam = world().mainCamera();
  // Only the coin display depends on a camera; the gold itself is added below either way.
  if (LootSpawn_Manager* loot = LootSpawn_Manager::instance(); loot && cam)
    loot->VisuallyRewardWith_UI_Gold(gold, glm::vec2(cam->worldToViewportPoint(chestPos)), visual_numCoins_forGold(gold));
  if (Inventory* inv = Inventory::getInventory_ofLocalPlayer())
    inv->_playerGameplay_info().plusSceneGold_dontSaveYet(gold);
  else
    engine::log::error("MonsterCharacter: no local player's inventory; the kill gold is lost");
  // A count of 0, as when there is no zone, shows no text.
  if (n > 0) {
    if (CoreUI* ui = CoreUI::instance())
      ui->rise_numEnemies_floatingText(n, chestPos, FloatingText::AnimationType::None);
  }
}

// The death sequence unregisters too, so a monster restarted while its death is still waiting is
// unregistered a second time.
void MonsterCharacter::OnSceneRestart() {
  if (FightZone* zone = FightZone::instance()) zone->UnregisterMonster(this);
  Character::OnSceneRestart();
}

// Charge-slot monster -------------------------------------------------------------------------------------

CharacterNameplate* MonsterChar_with_ui_ChargeSlot::getNameplate() const {
  return dynamic_cast<CharacterNameplate*>(_nameplate.get());
}

void MonsterChar_with_ui_ChargeSlot::assignNameplate(CharacterNameplate* nameplate) { _nameplate = nameplate; }

I_AbilityChargeSlot* MonsterChar_with_ui_ChargeSlot::chargeSlot_ofNameplate() { return getNameplate(); }

// Clearing the handle makes a repeat call do nothing, so a death followed by a restart returns the
// plate once. It is cleared even when there is no UI to take the plate.
void MonsterChar_with_ui_ChargeSlot::giveNameplateBack() {
  if (!_nameplate) return;
  if (CoreUI* ui = CoreUI::instance()) {
    if (I_FloatingNameplates* plates = ui->floatingNameplates()) plates->Remove_Char_and_Nameplate(*this);
  }
  _nameplate = {};
}

// The plate goes back before the death sequence starts, so it does not stay with the monster while
// that sequence waits for locomotion and brain.
void MonsterChar_with_ui_ChargeSlot::OnZeroHealth() {
  giveNameplateBack();
  MonsterCharacter::OnZeroHealth();
}

void MonsterChar_with_ui_ChargeSlot::OnSceneRestart() {
  giveNameplateBack();
  MonsterCharacter::OnSceneRestart();
}

// The matrix-brain monster -----------------------------------------------------------------------------------

WanderChaseFlee_MonsterLoco* SimpleMonster_for_MatrixAbilBrain::chaserMonsterLoco() const {
  // The handle is stored as a more general type and cast at each call; null when no such
  // controller was found.
  return dynamic_cast<WanderChaseFlee_MonsterLoco*>(_chaserMonsterLoco.get());
}

AbilBrain_MatrixBased* SimpleMonster_for_MatrixAbilBrain::matrix_AbilBrain() const {
  return dynamic_cast<AbilBrain_MatrixBased*>(_matrix_AbilBrain.get());
}

void SimpleMonster_for_MatrixAbilBrain::describeFields(engine::FieldVisitor& v) {
  MonsterChar_with_ui_ChargeSlot::describeFields(v);
  engine::field(v, "_onSpawn_sound", _onSpawn_sound);
}

// Either reference may still be empty here; OnSpawnComplete looks again for those that are.
void SimpleMonster_for_MatrixAbilBrain::CharacterAwake() {
  _chaserMonsterLoco = dynamic_cast<WanderChaseFlee_MonsterLoco*>(locomotion_navChar());
  _matrix_AbilBrain = dynamic_cast<AbilBrain_MatrixBased*>(abilityBrain());
}

// This monster has no spawn sound, so the quiet flag changes nothing.
void MobMonsterCharacter::OnDeployFinal(bool /*deployQuietly*/) {
  beginSpawning(Callback0(this, &MobMonsterCharacter::OnSpawnComplete));
}

// Spawning begins before the early returns, which therefore skip only the sound. Without a spawn
// behaviour OnSpawnComplete has already run by the time the sound is chosen.
void SimpleMonster_for_MatrixAbilBrain::OnDeployFinal(bool deployQuietly) {
  beginSpawning(Callback0(this, &SimpleMonster_for_MatrixAbilBrain::OnSpawnComplete));
  if (deployQuietly || _onSpawn_sound.empty()) return;
  auto* sounds = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_onSpawn_sound);
  engine::audio::AudioSource* voice = talking_audioSource();
  if (!sounds || !voice) return;
  // Clip and pitch are set before play so that this playback starts with both.
  voice->setClip(sounds->GetRandomClip());
  AudioMisc::setSourcesPitch_viaVariation(PitchVariation::variate_10_percent_down, *voice);
  voice->play();
}

// The flag makes a repeated completion harmless: controller and brain are initialised once in the
// monster's life.
void SimpleMonster_for_MatrixAbilBrain::OnSpawnComplete() {
  if (_spawnCompleted) return;
  _spawnCompleted = true;
  // References are taken again: a monster built in code may get its parts after it woke.
  if (!_chaserMonsterLoco) _chaserMonsterLoco = dynamic_cast<WanderChaseFlee_MonsterLoco*>(locomotion_navChar());
  if (!_matrix_AbilBrain) _matrix_AbilBrain = dynamic_cast<AbilBrain_MatrixBased*>(abilityBrain());
  // The movement controller is initialised before the brain that gives it orders. If one of them
  // is missing that is logged and the other is still initialised.
  if (WanderChaseFlee_MonsterLoco* loco = chaserMonsterLoco())
    loco->Init();
  else
    engine::log::error("SimpleMonster_for_MatrixAbilBrain: " + std::string(gameObject().name()) +
                       " has no wander/chase/flee movement controller");
  if (AbilBrain_MatrixBased* brain = matrix_AbilBrain())
    brain->Init();
  else
    engine::log::error("SimpleMonster_for_MatrixAbilBrain: " + std::string(gameObject().name()) +
                       " has no matrix brain");
}

}  // namespace hw
