// Ice abilities no kind's rules name.
// - Avalanche: from the caster toward its aimed spot a row of ice chunks rises (one every 1.5 m,
//   one more every 0.1 s, each standing about 1 s); every knight and villager in the swept band
//   of `_radius` takes `percent_dmg` in every frame while the chunks stand, and gets a FrostBite
//   mark glued on it (one per collider met), which outlives the avalanche.
// - ImpalingShards: the same sweep and chunks without the marks.
// - Shatter: for 1 s, hits once every knight and villager within `range` of its pivot that
//   carries a FrostBite (every one when `debugAssumeTheyFrostBite`).
// Their changes reach the target unchanged (absorb shields may take them). The chunk row runs on
// the frame driver for its ability: it ends the ability when the last chunk is gone, and stops
// (its chunks removed) when the ability is gone or the scene restarts. A sweep that finds nobody
// leaves the active abilities at once and its object lasts only while its chunks stand. A sweep
// toward the caster's own position is the overlap around the caster.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/ObjectIdSmallSet.h"
#include "game/monsters/abilities/LibraryFx.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// The chunk row and sweep that Avalanche and ImpalingShards share.
class IceSweep {
 public:
  /// Begins the chunk row on the driver and sweeps: the characters met, one per collider.
  std::vector<Character*> begin(CharacterAbility& ability, const mfx::TemplateRef& chunk, float radius);
  /// Stops the row and removes its chunks (destruction and restart).
  void end(engine::World& world);
  /// The chunks standing now.
  const std::vector<engine::Handle<engine::GameObject>>& chunks() const { return _chunks; }
  /// Seconds the row takes for a line of that length (1 s + 0.1 s a chunk).
  static float rowSeconds(float length);

  static constexpr float kChunkStep = 1.5f;
  static constexpr float kChunkSeconds = 0.1f;
  static constexpr float kStandSeconds = 1.0f;

 private:
  static engine::Sequence row(engine::Handle<CharacterAbility> ability, IceSweep* sweep, glm::vec3 start,
                              glm::vec3 tangent, glm::vec3 destination, const engine::content::Template* chunk);

  std::vector<engine::Handle<engine::GameObject>> _chunks;
  lib::DriverSequence _row;
};

class Avalanche : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  const IceSweep& sweep() const { return _sweep; }

 protected:
  void OnDestroy_callback() override;

 public:
  mfx::TemplateRef _frostBitePrefab;
  mfx::TemplateRef _vfx_prefab;
  float _radius = 1.0f;
  float percent_dmg = -20.0f;

 private:
  IceSweep _sweep;
};

class ImpalingShards : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  const IceSweep& sweep() const { return _sweep; }

 protected:
  void OnDestroy_callback() override;

 public:
  mfx::TemplateRef _vfx_prefab;
  float _radius = 1.0f;
  float percent_dmg = -20.0f;

 private:
  IceSweep _sweep;
};

class Shatter : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  mfx::TemplateRef actorEffect;
  mfx::TemplateRef victimEffect;
  float range = 5.0f;
  float percent_dmg = -20.0f;
  float scaleDevider = 2.13f;
  bool debugAssumeTheyFrostBite = false;

 private:
  engine::Sequence lifetime();
  ObjectIdSmallSet trashCan;
};

}  // namespace hw
