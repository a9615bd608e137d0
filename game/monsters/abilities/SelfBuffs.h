// Abilities that act on the caster only, which no kind's rules name.
// - AutoImmune: the caster gives up `reduceHealth_byPcnt` of its usable health at its next frame
//   step, then gains `percent_heal` every `healDelay` s, round(`maxHealTime` / `healDelay`) times
//   (a half to the even neighbour); it ends 0.2 s after the last heal was set.
// - Fress: for `lastingTime` s an additive haste change of 1 + `hasteBonus` x (`lastingTime` -
//   whole seconds passed) / `lastingTime`, recomputed every `hasteRecomputeInterval` s.
// - Histeria: for `histeriaTimeInSeconds` s, `hastePercentage` more haste and the caster's dealt
//   health losses (of abilities that take the usual adjustment) times `damageMultiplier`.
// Their changes reach the caster unchanged (absorb shields may take them). Every stat change they
// make is keyed by the ability and removed when it is destroyed (so a restart leaves none); the
// Histeria ability therefore lives as long as its changes. The heal and effect rounds run on the
// frame driver for their ability and stop, removing the held effect, when it is gone or the scene
// restarts.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/LibraryFx.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class AutoImmune : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  /// round(maxHealTime / healDelay), a half to the even neighbour; 0 for a delay of 0 or less.
  static int32_t healCount(float maxHealTime, float healDelay);

  mfx::TemplateRef _purpleHit;
  mfx::TemplateRef _heal_holdEff;
  float reduceHealth_byPcnt = 0.15f;
  float maxHealTime = 5.0f;
  float healDelay = 1.0f;
  float percent_heal = 10.0f;
  bool shouldDamage = false;
  bool shouldHeal = false;

 protected:
  void OnDestroy_callback() override;

 private:
  static engine::Sequence heals(engine::Handle<AutoImmune> ability);
  void endRound();
  engine::Handle<engine::GameObject> _held;
  lib::DriverSequence _round;
};

class Fress : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  /// The haste change after `pastTime` whole seconds.
  float hasteChange() const;

  mfx::TemplateRef useFX;
  mfx::TemplateRef holdFX;
  float lastingTime = 20.0f;
  float hasteBonus = 0.15f;
  float hasteRecomputeInterval = 1.0f;
  float pastTime = 0.0f;

 protected:
  void OnDestroy_callback() override;

 private:
  static engine::Sequence effect(engine::Handle<Fress> ability);
  void endRound();
  void removeHaste();
  engine::Handle<Character> _caster;
  engine::Handle<engine::GameObject> _held;
  lib::DriverSequence _round;
};

class Histeria : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  mfx::TemplateRef histeriaVFX;
  mfx::TemplateRef fadeInVFX;
  float histeriaTimeInSeconds = 4.0f;
  float hastePercentage = 50.0f;
  float damageMultiplier = 0.8f;

 protected:
  void OnDestroy_callback() override;

 private:
  void removeChanges();
  engine::Handle<Character> _caster;
  bool _applied = false;
};

}  // namespace hw
