// RapidPunch: a flurry of punches sharing one damage amount among the monsters nearest to the
// knight's chest, each share capped at "_maxDmg". The punch effect shows 0.3 s after the use at the
// pivot; the sound follows at 0.27 s; the instance ends 3 s after its birth. Its cooldown bonus:
// when the use before this one was an offensive ability, "_cdwn_reduce_sec" comes off Rapid Punch's
// fresh cooldown (applied when the use is ready, right after the brain started the cooldown).
//
// RapidPunch_fistOrientRelCamera sits on the punch effect and picks the row of the fist's texture
// sheet that faces the camera (row 0 seen from one side, row 1 from the other).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/render/particle_system.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class RapidPunch : public PlayerCharacterAbility {
 public:
  // Template fields.
  engine::AssetRef<engine::content::Template> _mainVfx_Prefab;
  engine::AssetRef<RandomAudioScriptableObj> _sounds;
  engine::Handle<engine::audio::AudioSource> _audioSrc;

  // Filled when ready.
  float _maxRange = 0;
  int32_t _numTargets = 0;
  float _sharedDealtDmg = 0;
  float _maxDmg_0_100 = 0;
  float _cdwn_reduce_sec = 0;
  int32_t _encounteredTargets = 0;

  /// Takes "_cdwn_reduce_sec" off Rapid Punch's remaining cooldown when the use before the newest
  /// one (the brain's history, newest first) was an offensive ability.
  void ApplyCooldownBonus();

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);
  static engine::Sequence effectSequence(RapidPunch* self);
  static engine::Sequence soundSequence(RapidPunch* self);
  player_abils::AnimEventLink _anim;
};

class RapidPunch_fistOrientRelCamera : public Monobehoover {
 public:
  engine::Handle<engine::ParticleSystem> _fist_System;

  /// The row for a fist with these axes seen from `cameraPos`: 0 when the fist's up axis points to
  /// the camera's side of the plane through the fist's forward axis, else 1.
  static int rowFor(glm::vec3 fistPos, glm::vec3 fistForward, glm::vec3 fistUp, glm::vec3 cameraPos);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Update_callback() override;
};

}  // namespace hw
