// ColdReproach: strikes the monsters nearest to the knight's chest within `_abilityRadius`,
// interrupts what they charge or channel and lowers their haste by "_castTimeReduce" percent for
// "_castTimeDur" seconds (a newer Cold Reproach's penalty replaces an older one), then damages them.
// Each victim carries the family's lasting chest effect. Two blue trails on the knight's weapons
// follow its animation events. Ends when its targets are served and both trails are gone, 3 s after
// its birth at the earliest (30 s at the latest).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class ColdReproach : public CharacterAbility_withLastableVFX {
 public:
  static constexpr float kSafetyMaxAge = 30.0f;

  engine::AssetRef<engine::content::Template> _mainHitEffectPrefab;
  engine::AssetRef<engine::content::Template> _secondaryHitEffectPrefab;
  engine::AssetRef<engine::content::Template> _blueSwooshTrail_vfxPrefab;
  engine::Handle<engine::audio::AudioSource> _swoosh_audioSrc;
  engine::AssetRef<RandomAudioScriptableObj> _swooshSound;

  float _dmgToTargetChar = 0;
  int32_t _numAffectedTargets = 0;
  float _abilityRadius = 2;
  float _haste_dumpen_01 = 0;
  float _hasteDumpen_dur = 0;
  engine::Handle<Abil_VFX_Swoosher> _L_swoosherTrail, _R_swoosherTrail;
  std::vector<engine::Handle<engine::GameObject>> _mainVFX_instances, _secondaryVFX_instances;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);

 private:
  player_abils::AnimEventLink _anim;
};

}  // namespace hw
