// CalmingStar and FutureHopes: the knight's heals of the escorted villagers, with a smaller share
// for the knight; monsters are never affected. Every heal passes the usual adjustment and may be
// taken by absorb shields.
// - CalmingStar heals each living villager by "_healAmount" once and slows it by "_speedSlow"
//   percent for "_speedSlowSec" seconds; the knight gets "_ownerHeal_pcnt" percent of the heal and
//   no slow. It ends once every target is served, dying or gone and its effects are gone, 3 s
//   after its birth at the earliest (30 s at the latest).
// - FutureHopes heals every living villager and the knight over five ticks spread over
//   "_healTime" (the knight by "_ownerHeal_pcnt" percent of each tick), and leaves the villagers
//   taking "_xtraDmgTakenPcnt" percent more from magical and grim hits for "_dmgTakenTime" seconds.
//   It ends 7.3 s after its birth, whatever ticks remain; its lasting effects stop then.
#pragma once

#include <optional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/AbilityInstantiator.h"

namespace hw {

class RandomAudioScriptableObj;

class CalmingStar : public PlayerCharacterAbility {
 public:
  static constexpr float kSafetyMaxAge = 30.0f;

  engine::AssetRef<engine::content::Template> _VFX_prefab;
  engine::AssetRef<RandomAudioScriptableObj> _sfx_rndAudio;
  engine::Handle<engine::audio::AudioSource> _audioSource;

  float _villager_healingAmount = 0;
  float _speedSlow_pcnt = 0;
  float _speedSlow_duration = 0;
  float _healingCoeff_ifOwner = 0;
  engine::SmallVector<engine::Handle<engine::GameObject>, 8> _effects;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void describeFields(engine::FieldVisitor& v) override;
};

class FutureHopes : public PlayerCharacterAbility {
 public:
  static constexpr float kLifetime = 7.3f;

  float _numTicks = 5;
  engine::AssetRef<engine::content::Template> _main_vfx_Prefab, _vfx_hotPrefab, _vfx_hotHealPrefab;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<RandomAudioScriptableObj> _rndAudio;

  float _healingPerTick = 0;
  float _healingCoeff_ifOwner = 0;
  /// The ticks given to each target so far (the villagers and the knight: a few, in place).
  struct AppliedTicks {
    engine::Handle<Character> who;
    int ticks = 0;
  };
  engine::SmallVector<AppliedTicks, 8> _character_toNumAppliedTicks;
  engine::SmallVector<engine::Handle<engine::GameObject>, 8> _mainEffects;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void MakeSusceptible_toDamage(Character& villager);
  void create_VFXs(Character& target, float healTime);
  /// The target's tick count, added as 0 when it has none.
  int& appliedTicks(Character& target);
};

}  // namespace hw
