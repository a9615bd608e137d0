// Sound blasts, which no kind's rules name, and their ring effect.
// - EffectSoundBlastBehav: three flat copies of `plane` (scales s, s/2, s/3) that grow toward
//   radius / `scaleMultiplier` (s += (max - s) x min(1, frame time x `growSpeed`)), fade over the
//   last tenth and destroy their object when within 0.5% of it. Their tint is set on one copy of
//   the plane's material made for this ring (so no other ring or object is tinted), released with
//   the ring.
// - ReassuringYell: for `chargingEffectTimeSeconds` s every other monster within `radiusRange` of
//   its pivot gets `chargingPercent` more haste, the caster (when inside) `ownChargingPercent` for
//   `ownChargingEffectTimeSeconds` s; marks follow the monsters meanwhile.
// - SonicBlast: while its rings spread around the caster, every knight and villager that comes
//   within `maxRange` of where it was cast takes `percent_dmg`, once.
// Their changes reach the target unchanged (absorb shields may take them). The haste changes are
// keyed by the yell and removed when it is destroyed (they have run out by its end); its marks go
// with it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace engine {
class Material;
}

namespace hw {

class EffectSoundBlastBehav : public engine::Component {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  /// Builds the rings and starts their growth; the object destroys itself when it is nearly done.
  void StartEffect(float radius);
  /// One frame of growth (the sequence's step); true when the object was destroyed.
  bool step(float frameTime);
  /// The ring material made for this effect (null before the start).
  engine::Material* ringMaterial() const { return shaderMat.get(); }
  const std::vector<engine::Handle<engine::GameObject>>& rings() const { return planes; }

  mfx::TemplateRef plane;
  float scale = 0.0f;
  float maxScale = 0.0f;
  float greycolor = 0.4f;
  float growSpeed = 0.5f;
  float scaleMultiplier = 4.555f;

 private:
  static engine::Sequence grow(EffectSoundBlastBehav* self);
  std::vector<engine::Handle<engine::GameObject>> planes;
  std::shared_ptr<engine::Material> shaderMat;
};

class ReassuringYell : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  mfx::TemplateRef _vfx_positiveEffect;
  mfx::TemplateRef _vfx_negativeEffect;
  mfx::TemplateRef _vfx_soundBlast;
  float radiusRange = 5.0f;
  float chargingPercent = 50.0f;
  float chargingEffectTimeSeconds = 4.0f;
  float ownChargingPercent = -50.0f;
  float ownChargingEffectTimeSeconds = 4.0f;

 protected:
  void OnDestroy_callback() override;

 private:
  engine::Sequence yell();
  void gatherMonsters();
  void removeAll();
  struct Marked {
    engine::Handle<Character> monster;
    engine::Handle<engine::GameObject> mark;
  };
  glm::vec3 aimedSpot{0.0f};
  engine::SmallVector<engine::Handle<Character>, 8> modifyCharging;
  engine::SmallVector<engine::Handle<Character>, 8> _hasted;
  engine::SmallVector<Marked, 8> _vfx_instances;
  engine::Handle<engine::GameObject> _vfx_instance;
  engine::Handle<EffectSoundBlastBehav> _vfx_soundBInstance;
};

class SonicBlast : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  engine::GameObject* ring() const { return einstance.get(); }

  mfx::TemplateRef effect;
  float maxRange = 5.0f;
  float percent_dmg = -20.0f;

 private:
  engine::Sequence controller();
  void catchTargets();
  engine::Handle<engine::GameObject> einstance;
  engine::Handle<EffectSoundBlastBehav> effectController;
  engine::SmallVector<engine::Handle<Character>, 16> _gluedTargets;
};

}  // namespace hw
