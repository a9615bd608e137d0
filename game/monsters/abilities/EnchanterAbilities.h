// The enchanter's three abilities, spawned at its right-palm grip.
// - Haunt: a ghost (Haunt_vfx) leaves the enchanter's chest and homes in on the target's chest at
//   "_fly_speed"; within 0.3 m it deals "_dmg_ifReached" once. It fades out from 0.4 s before
//   "_projectileLifetime" ends, or within 0.2 s once the target is dying or gone. The ability ends
//   when its ghost is gone.
// - SpectralBond: a beam (SpectralBond_VFX) ties the enchanter to the target at birth for
//   "_duration" s; while the target is at least "_safetyRange" away it takes "_dmg_eachTick" at the
//   first 0.15 s tick on or after each "_dmgPeriodicity". The bond ends early when either side is
//   dying or gone; the ability ends 7 s after birth, or when it is destroyed, which stops its beam.
// - SoulSteal: the target gets a shield swallowing up to "_healAbsorb" of its healing for
//   "_absorbDuration" s, shown by an effect rising from its chest. Ends 4 s after birth.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/renderer.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace engine::audio {
class AudioSource;
}

namespace hw {

class Tarnwick_CubicSpline;

/// The ghost of a Haunt: its opacity is the alpha of its material's "_TintColor".
class Haunt_vfx : public engine::Component {
 public:
  void Show();
  void Hide_ifNotReached(bool destroyWhenDone, bool fadeOut_ParticleSystems, float duration);
  void OnVictimReached();
  bool victimWasReached() const { return _victimWasReached; }
  bool isHiding() const { return _isHiding; }
  float alpha() const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  void setAlpha(float a);
  static engine::Sequence LerpAlpha_ofGhostFigure(Haunt_vfx* self, float dur, float wantedAlpha, bool destroyWhenDone,
                                                  float destroyDelay, bool fadeOut_ParticleSystems);
  void startLerp(float dur, float wantedAlpha, bool destroyWhenDone, float destroyDelay, bool fadeOut_ParticleSystems);

  engine::Handle<engine::Renderer> _render;
  engine::Handle<engine::Component> _audioSrc;
  engine::AssetRef<engine::DataAsset> _dmgDealt_rndSound;
  bool _victimWasReached = false;
  bool _isHiding = false;
};

class Haunt : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void AbilityLateUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void Fly_towards_targ();

  Haunt_vfx* ghost() const { return _vfx_instance.get(); }
  static constexpr float kReachDistance = 0.3f;

 private:
  mfx::TemplateRef _vfx_prefab;
  engine::Handle<Haunt_vfx> _vfx_instance;
  engine::Handle<engine::Component> _audioSrc;
  engine::AssetRef<engine::DataAsset> _rndSound;
  float _dmg_ifReached = 0.0f;
  float _fly_speed = 0.0f;
  float _projectileLifetime = 0.0f;
  glm::vec3 _recentTargPos{0.0f};
};

/// The beam of a SpectralBond, spanning the enchanter's and the victim's chest bones.
class SpectralBond_VFX : public UpdateInEditMode_Optimized {
 public:
  void Launch(engine::Transform* owner, engine::Transform* victim);
  void Color_asHarm();
  void Color_asSafe(bool forcePerform);
  void Stop_thenDestroy();
  bool isShowingHarm() const { return _isShowingHarm; }
  glm::vec4 tint() const;

  float projectile_speed = 0.6f;
  float beamRotate_speed = 0.1f;
  glm::vec4 colorWhenSafe{0.4f, 0.8f, 1.0f, 0.6f};
  glm::vec4 colorWhenHarm{0.7f, 0.1f, 0.9f, 1.0f};
  float pcntAlongTrajectory = 1.0f;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate_alsoInEditor() override;

 private:
  void PointBeam_towardsVictim();
  void Spin_EntireBeam();
  void Travel_projectile();
  void setTint(glm::vec4 c);
  static engine::Sequence FadeColor(SpectralBond_VFX* self, glm::vec4 wantedColor, float duration);

  engine::Handle<Tarnwick_CubicSpline> _vfx_trajectory;
  engine::Handle<engine::GameObject> _trajector_projectile;
  engine::Handle<engine::Renderer> _beam_renderer;
  engine::Handle<engine::GameObject> _owner, _victim;
  bool _isShowingHarm = false;
  bool _stopping = false;
  float _spinDegrees = 0.0f;
};

class SpectralBond : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  static constexpr float kTickInterval = 0.15f;
  bool isHarm() const { return _isHarm; }
  bool bondEnded() const { return _canDestroySelf; }
  SpectralBond_VFX* beam() const { return _vfx_instance.get(); }

 private:
  void endBond();

  mfx::TemplateRef _vfxPrefab;
  engine::Handle<SpectralBond_VFX> _vfx_instance;
  engine::Handle<engine::Component> _audioSrc;
  engine::AssetRef<engine::DataAsset> _rndSoundFX;
  float _dmg_eachTick = 0.0f;
  float _safetyRange = 0.0f;
  float _duration = 0.0f;
  float _dmgPeriodicity = 0.0f;
  float _nextDmg_time = 0.0f;
  bool _isHarm = false;
  bool _canDestroySelf = false;
};

class SoulSteal : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  engine::GameObject* effect() const { return _vfx_instance.get(); }

 private:
  static engine::Sequence Rise_vfx(SoulSteal* self);

  mfx::TemplateRef _vfx_prefab;
  engine::Handle<engine::GameObject> _vfx_instance;
  engine::Handle<engine::Component> _audioSrc;
  engine::AssetRef<engine::DataAsset> _rndSound;
  float _healAbsorb = 0.0f;
  float _absorbDuration = 0.0f;
};

}  // namespace hw
