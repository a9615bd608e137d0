// ShieldBlock: the knight's channelled protection. A dome opens where the knight stands; while the
// channel lasts, the knight and every villager inside the dome (3-D distance to the ability's spot
// at most "_shieldRange") take no damage of any kind; heals work at full strength. A villager that
// walks out is released at the next frame's scan and, when "_healthAbsorb" exists, gets an absorb
// shield of that size for "_healthAbsorb_Dur" seconds (never two Shield Block shields at once). The
// knight stays protected wherever he walks until the channel ends. The channel's progress is the age
// over "_shieldDuration" (1 for a duration of 0 or less). At the end (the brain's stop order, a scene
// restart, or the safety age) every protected character is released and the dome closes.
//
// ShieldBlock_VFX is the dome object's component: it scales the dome to the radius and plays the
// opening and closing clips on the dome's clip player.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/foundation/Monobehoover.h"

namespace engine::animation {
class AnimationClip;
class ClipPlayer;
}  // namespace engine::animation

namespace hw {

class DoubleAudioSource;
class RandomAudioScriptableObj;
class ShieldBlock_VFX;

class ShieldBlock : public PlayerCharacterAbility {
 public:
  /// Seconds past the channel's length after which the ability ends its channel by itself.
  static constexpr float kSafetyOverrun = 10.0f;

  engine::AssetRef<engine::content::Template> _triggerZoneAndVFX_prefab;
  engine::Handle<ShieldBlock_VFX> _triggerZoneAndVFX_instance;
  engine::AssetRef<RandomAudioScriptableObj> _rndAudio;
  engine::Handle<DoubleAudioSource> _audioSource;
  float _shieldDuration = 0;
  float _shieldRange = 0;
  float _healthAbsorb = 0;
  float _healthAbsorb_dur = 0;
  engine::SmallVector<engine::Handle<Character>, 8> _protectedChars;

  bool isProtected(const Character* c) const;
  bool channelEnded() const { return _channelEnded; }

  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  float Get_AbilityChanneled_Progress01() override;
  void OnAbilityChanneled_ShouldStop(Character* interrupter) override;
  void OnVillagerOrPlayer_Entered(Character* c);
  void OnVillagerOrPlayer_Leave(Character* c);
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void Search_EnteredExited_villagers();
  void releaseAll();
  bool _channelEnded = false;
  std::vector<Character*> _scanBuffer;  ///< the villagers scan's list in a world without combat spares
};

class ShieldBlock_VFX : public Monobehoover {
 public:
  engine::Handle<engine::animation::ClipPlayer> _vfx_animation;
  engine::AssetRef<engine::animation::AnimationClip> _showVFX_CLIP, _hideVFX_CLIP;
  engine::Handle<ShieldBlock> _shieldBlock_instance;
  bool _isActive = false;

  void Launch(ShieldBlock* ability, glm::vec3 position, glm::quat rotation, float thisZoneRadius_meters);
  void EndVFX_thenDestroy_GameObj();
  void describeFields(engine::FieldVisitor& v) override;

 private:
  static engine::Sequence closing(ShieldBlock_VFX* self);
};

}  // namespace hw
