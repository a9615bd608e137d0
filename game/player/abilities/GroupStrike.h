// GroupStrike: strikes the healthiest monsters (largest share of health left) within range of
// the pivot. The strike effect and the sound play whether or not anyone is in range; it ends when
// its targets are served, dead or gone, 3 s after its birth at the earliest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class GroupStrike : public PlayerCharacterAbility {
 public:
  static constexpr float kSafetyMaxAge = 30.0f;

  engine::AssetRef<RandomAudioScriptableObj> _rndAudio;
  engine::Handle<engine::audio::AudioSource> _audioSource;
  engine::AssetRef<engine::content::Template> _VFX_prefab;

  float _maxRange = 0;
  int32_t _numAffectedTargets = 0;
  float _dmg_fromAbility = 0;
  engine::SmallVector<engine::Handle<Character>, 8> keptTargets;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);
  player_abils::AnimEventLink _anim;
};

}  // namespace hw
