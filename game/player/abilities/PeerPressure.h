// PeerPressure: picks the monsters nearest to where it was cast, strikes the nearest at once and
// the others 0.3 s later; each takes b + c·b·(n − 1) (b the base damage truncated toward zero, c the
// bonus per extra target, n the number chosen), never more than 80 before the usual adjustment.
// No target: it ends at once without sound or effect. Otherwise it ends 2.3 s after its birth.
// PeerPressure_PS_Connectors shows the pressure spreading: streams start at the target effect
// nearest to the caster and close in on each other target's effect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class PeerPressure : public CharacterAbility {
 public:
  engine::AssetRef<engine::content::Template> _singleTarg_particleSystem;
  engine::AssetRef<engine::content::Template> _connectors_vfx;
  engine::AssetRef<RandomAudioScriptableObj> _audio_abilUsed;
  engine::Handle<engine::audio::AudioSource> _audioSrc;

  float _baseDamage = 0;
  int32_t _numTargets = 0;
  float _maxRange = 0;
  float _dmgCoeff_extraTargs = 0;
  float _maxDmg_cap_perTarg = 80;
  std::vector<engine::Handle<Character>> _affectedChars;

  /// The raw (negative) change of one target: b + c·b·(n − 1), no lower than −cap.
  static float sharedChange(float b, float c, int32_t n, float cap);

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);
  static engine::Sequence glueOthersSequence(PeerPressure* self);
  player_abils::AnimEventLink _anim;
};

class PeerPressure_PS_Connectors : public Monobehoover {
 public:
  struct ConnectorsAndDestinations {
    std::vector<engine::Handle<engine::GameObject>> _connector_instances;
    std::vector<engine::Handle<engine::GameObject>> _partSystemDestinations;
    ConnectorsAndDestinations() = default;
    ConnectorsAndDestinations(engine::World& world, const std::vector<engine::Handle<engine::GameObject>>& destinations,
                              engine::GameObject* mySystem,
                              const engine::AssetRef<engine::content::Template>& connectorPS_Prefab);
    void MoveConnectors(float coeff01);
    void Cleanup();
  };

  engine::AssetRef<engine::content::Template> _connectorPS_Prefab;
  float _connector_duration = 0.7f;
  std::vector<engine::Handle<engine::GameObject>> _particleSyst_instances;
  bool _wasLanched = false;

  void Launch(std::vector<engine::Handle<engine::GameObject>> ps_instances, glm::vec3 abilCreator_pos);
  void describeFields(engine::FieldVisitor& v) override;

 private:
  static engine::Sequence connectSequence(PeerPressure_PS_Connectors* self, glm::vec3 from);
  ConnectorsAndDestinations _pairs;
};

}  // namespace hw
