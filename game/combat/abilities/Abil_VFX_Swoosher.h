// Abil_VFX_Swoosher: a weapon-swing trail that follows a weapon or a hand and fades in and out
// with the swing. Fades run in game time and hold while the game is paused; the first step runs
// inside Show / Hide. A fade of 0 s or less jumps to its end value. Visibility is the alpha of
// the material colour ("_Color", else "_TintColor") of each listed particle system's renderer.
//
// SwooshVFX_helper spawns trails onto a character's weapon anchor or body point.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/particle_system.h"
#include "game/combat/CharacterBodypart.h"

namespace engine::content {
class Template;
}

namespace hw {

class Character;

class Abil_VFX_Swoosher : public engine::Component {
 public:
  /// Stores the parent and attaches the trail to it.
  void Init(engine::Transform* parentTransf);
  /// Child of the parent at local position 0, no local rotation, local scale 1.
  void ForceToParent();
  void Show(float fadeDuration, bool forceReparent);
  void Hide(float fadeDuration, bool destroy_whenHidden, bool instant_unparent);
  void fadeSystems(float visibility_01);

  float cached_visibility() const { return _cached_visibility; }
  bool isFading() const;
  engine::GameObject* parent() const { return _parent.get(); }

  void describeFields(engine::FieldVisitor& v) override;

  std::vector<engine::Handle<engine::ParticleSystem>> _child_ps;

 private:
  void startFade(float duration, bool fadeIn, bool destroyAtEnd);
  static engine::Sequence fade(Abil_VFX_Swoosher* self, float duration, bool fadeIn, bool destroyAtEnd);

  float _cached_visibility = 1.0f;
  engine::SequenceHandle _fade_crtn;
  engine::Handle<engine::GameObject> _parent;
};

class SwooshVFX_helper {
 public:
  /// A trail on the swing anchor of the weapon worn at `bodyPart`, else (when allowed) on the body
  /// point itself; none when there is neither.
  static Abil_VFX_Swoosher* try_Instantiate_SwooshTrail(Character& c, const engine::content::Template* swooshPrefab,
                                                        CharacterBodypart bodyPart, bool attachToBodyPart_ifNoWeapon);
  static Abil_VFX_Swoosher* try_Instantiate_SwooshTrail(engine::Transform* swooshTransform,
                                                        const engine::content::Template* swooshPrefab);
  /// The swing anchor of the weapon the character wears at that body point, or null.
  static engine::Transform* getWeapon_SwooshTransf(const Character& c, CharacterBodypart bp);
};

}  // namespace hw
