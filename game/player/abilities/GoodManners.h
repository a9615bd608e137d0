// GoodManners: while it is equipped, every escorted villager walks "_speedIncrease" percent faster
// (one shared coefficient per villager, requested by the class itself). Fired, it withdraws that
// bonus for "_secBeforeEffectRestore" seconds (a countdown hosted by the frame driver, so it
// outlives the instance; a new use restarts it) and strikes the nearest few monsters around the
// knight: each is damaged, interrupted and turns its aggro toward him.
//
// Class-wide state: the villagers holding the bonus (checked handles), the countdown and its host,
// and whether the ability is equipped. The countdown counts only while its host lives (a scene
// change that destroys the frame driver clears it), and the bonus is granted only while equipped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"

namespace hw {

class Core;
class RandomAudioScriptableObj;

class GoodManners : public CharacterAbility_withLastableVFX {
 public:
  /// The class name the villagers are registered under (their init-completed notice).
  static constexpr const char* kVillagerClassName = "Villager";

  // Class-wide hooks and the passive bonus ------------------------------------------------------------
  static void OnEquipped_byPlayer(Character* player);
  static void OnUnequipped_byPlayer(Character* player);
  static void tryGiveExtraSpeed(engine::Object* character);
  static void tryRemoveExtraSpeed(Character* villager);
  static void setSpeedChange_onEveryVillager(engine::World& world, bool isGive);
  /// A countdown runs (recorded and its host alive): no villager receives the bonus.
  static bool isCountdownRunning();
  static bool isEquipped() { return _equipped; }
  static float remainingSeconds_NoSpeedBoost() { return _remainingSeconds_NoSpeedBoost; }
  static bool holdsBonus(const Character* villager);
  /// Forgets all class-wide state (tests, and a new run).
  static void ResetClassWide();

  // Instance ------------------------------------------------------------------------------------------
  float _sec_beforeEffectRestore = 0;
  int32_t _numAffectedMonsters = 0;
  float _healthDmgToTarget = 0;
  float _maxRange = 8;
  engine::AssetRef<engine::content::Template> _vfx_Prefab;
  engine::SmallVector<engine::Handle<engine::GameObject>, 8> _vfx_instances;
  engine::AssetRef<RandomAudioScriptableObj> _rndAudio;
  engine::Handle<engine::audio::AudioSource> _audioSrc;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  static engine::Sequence countdown(engine::Handle<GoodManners> ability, float seconds);
  static void subscribeToVillagers(bool subscribe);

  // In place for as many villagers as a scene holds (no storage made when a villager gets the bonus).
  static inline engine::SmallVector<engine::Handle<Character>, 16> _villagers_withSpeedBoost;
  static inline float _remainingSeconds_NoSpeedBoost = 0;
  static inline engine::SequenceHandle _noSpeedBoost_countdownRoutine_static;
  static inline engine::Handle<Core> _countdownHost;
  static inline bool _equipped = false;
};

}  // namespace hw
