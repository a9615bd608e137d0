// The archer orc's arrows, spawned at its left-palm grip.
// - AimedShot: the ability object is the arrow; it flies straight at "_flySpeed" toward the chest
//   of the target at birth and the first character it touches takes "_dmg" (the ability ends
//   0.5 s after that tick). Past 12 units without a hit the trail fades out by 14 and the ability
//   ends 1.5 s later; a first contact that belongs to no character ends it the same way.
// - RecklessBarrage: three RecklessBarrage_projectile arrows from one start point at -15, 0 and
//   +15 degrees about the vertical (0, 0.2 and 0.4 s), each damaging every character it touches
//   except the archer; a character takes the barrage's "_dmg" once however many arrows hit it, a
//   monster (100 - "_dmgDampen_if_monster") percent of it. Each arrow holds a checked handle to
//   its barrage. The ability ends 3.5 s after the third launch.
// The trail is 2.7 units long at any speed; its opacity is the alpha of its material's tint.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/physics/trigger_listener.h"
#include "engine/render/line_renderer.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace engine::physics {
class RigidBody;
}

namespace hw {

/// The straight flight both arrows share: the trail fade a = clamp01((14 - d) / 2) for the
/// distance d flown.
struct ArrowFlight {
  static constexpr float kFlyLen = 14.0f;
  static constexpr float kTrailLength = 2.7f;
  static float fadeFor(float flown) { return std::clamp((kFlyLen - flown) / 2.0f, 0.0f, 1.0f); }
  /// Sets the trail's opacity (its material tint's alpha times `a`).
  static void setTrailAlpha(engine::TrailRenderer* trail, float baseAlpha, float a);
  static float trailBaseAlpha(engine::TrailRenderer* trail);
};

class AimedShot : public CharacterAbility, public engine::physics::TriggerListener {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void onTriggerEnter(engine::physics::Collider& other) override;

  bool collided() const { return _collided; }
  bool almostAtFinish() const { return _almostAtFinish; }
  glm::vec3 moveDir() const { return _moveDir; }
  static constexpr float flyLen = ArrowFlight::kFlyLen;

 private:
  static engine::Sequence fadeOutTrail_afterCollide(AimedShot* self, float dur);
  void beginEnd();

  engine::Handle<engine::TrailRenderer> _trailRender;
  engine::Handle<engine::physics::RigidBody> _rb;
  engine::AssetRef<engine::DataAsset> _shootArrowSound;
  engine::Handle<engine::Component> _audioSrc;
  glm::vec3 _originalPos{0.0f};
  glm::vec3 _moveDir{0, 0, 1};
  float _flySpeed = 0.0f;
  float _dmg = 0.0f;
  float _trailAlpha = 1.0f;
  bool _almostAtFinish = false;
  bool _collided = false;
};

class RecklessBarrage;

class RecklessBarrage_projectile : public engine::Component, public engine::physics::TriggerListener {
 public:
  void Init(Character* owner, glm::vec3 startPos, glm::vec3 flyDir, float flyDist, float flySpeed,
            RecklessBarrage* barrage);
  void UpdateMe();
  void onTriggerEnter(engine::physics::Collider& other) override;
  void describeFields(engine::FieldVisitor& v) override;

  glm::vec3 flyDir() const { return _flyDir; }
  glm::vec3 originalPos() const { return _originalPos; }
  bool collided() const { return _collided; }

 protected:
  void onDestroyed() override;

 private:
  static engine::Sequence fadeOutTrail_afterCollide(RecklessBarrage_projectile* self, float dur);

  engine::Handle<engine::TrailRenderer> _trailRender;
  engine::Handle<engine::physics::RigidBody> _rb;
  float _flySpeed = 0.0f;
  float _flyDistance = ArrowFlight::kFlyLen;
  glm::vec3 _originalPos{0.0f};
  glm::vec3 _flyDir{0, 0, 1};
  float _trailAlpha = 1.0f;
  bool _almostAtFinish = false;
  bool _collided = false;
  bool _registered = false;
  engine::Handle<Character> _owner;
  engine::Handle<RecklessBarrage> _barrage;
};

class RecklessBarrage : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnProjectile_colideWithChar(Character* c);

  static constexpr int kNumArrows = 3;
  static constexpr float kFanDegrees = 15.0f;
  static constexpr float kLaunchGap = 0.2f;
  float dmgDampen_if_monster() const { return _dmgDampen_if_monster; }

 private:
  static engine::Sequence LaunchProjectiles(RecklessBarrage* self);

  mfx::TemplateRef _proj_PREFAB;
  float _flyDistance = ArrowFlight::kFlyLen;
  float _flySpeed = 0.0f;
  float _dmg = 0.0f;
  float _dmgDampen_if_monster = 1.0f;
};

}  // namespace hw
