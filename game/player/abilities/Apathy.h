// Apathy: strikes the monsters nearest to the knight's chest, interrupts what they charge or
// channel and, for "_healReduceTime" seconds, cuts the healing they receive by "_healReduce"
// percent (a newer Apathy's cut replaces an older one). It also ends every lasting victim effect of
// its family after that time. Ends when its targets are served, dead or gone, 2 s after its birth
// at the earliest and 10 s at the latest.
#pragma once

#include <optional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"

namespace hw {

class RandomAudioScriptableObj;

class Apathy : public CharacterAbility_withLastableVFX {
 public:
  engine::AssetRef<engine::content::Template> _mainHitEffectPrefab;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<RandomAudioScriptableObj> _use_rndAudio;

  float _healingDampening_pcnt = 0.2f;
  float _healingDampening_duration = 2.5f;
  float _healthDmgToTargetChar = -10.0f;
  std::vector<engine::Handle<engine::GameObject>> _mainVFX_instances;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
