// DenialStomp: a quarter of a second after the use the knight stomps; the monsters nearest to the
// knight inside a sphere around the ground point under him are damaged, pushed away from him
// (13 m/s per unit of "_pushAmountPcnt" for 0.25 s) and, when "_slowDur" is present and above 0,
// slowed (a newer stomp's slow replaces an older one). When the ground ray finds nothing the
// stomp happens at the knight's feet with an upward normal. Ends once every monster of the sphere
// is served, dead or gone, 3.5 s after its birth at the earliest (and at its safety age).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class DenialStomp : public PlayerCharacterAbility {
 public:
  static constexpr float kPushSpeed_perUnit = 13.0f;
  static constexpr float kSafetyMaxAge = 30.0f;

  engine::AssetRef<engine::content::Template> _vfx_prefab;
  engine::Handle<engine::GameObject> _vfx_instance;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<RandomAudioScriptableObj> _rndSound;

  float _dmg = 0;
  float _radius = 0;
  float _pushAmountPcnt = 0;
  int32_t _numTargs = 0;
  float _slowPcnt = 0;
  float _slowDur = 0;
  /// The stomp's centre, after it happened (for tests and the effect).
  glm::vec3 stompCentre{0};
  bool stomped = false;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void Stomp();
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);
  static engine::Sequence stompSequence(DenialStomp* self);
  player_abils::AnimEventLink _anim;
};

}  // namespace hw
