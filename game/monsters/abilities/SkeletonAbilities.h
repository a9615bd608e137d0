// The skeleton's two weapon strikes, spawned at its right-palm grip.
// - Gash: every knight or villager within `_radius` of the blade is hit once (usual adjustment) and
//   then takes physical damage scaled by (100 + "_scaleDmgTaken_pcnt") / 100 for
//   "_scaleDmgTaken_dur" seconds; the hit itself is not scaled by its own record.
// - RecklessCut: one cut on the target at birth if it stands within "_abilRange" of the pivot.
// Both draw a swoosh trail on the skeleton's right palm, shown and hidden by the skeleton's
// animation events whose code name is the ability's class name; neither ends while its trail
// exists (RecklessCut ends 5 s after birth regardless).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace hw {

class DeliriousSkeleton;

/// The swoosh trail of one strike, driven by animation events (shared by both strikes).
class SkeletonSwoosh {
 public:
  /// "fade in trail" creates the trail when there is none (on `palm`); then shows or hides it.
  void onEvent(const Guaranteed_AnimEvent& e, engine::Transform* palm, const mfx::TemplateRef& prefab);
  bool hasTrail() const { return _vfxTrail_instance.get() != nullptr; }
  Abil_VFX_Swoosher* trail() const { return _vfxTrail_instance.get(); }

 private:
  engine::Handle<Abil_VFX_Swoosher> _vfxTrail_instance;
};

class Gash : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  void OnAnimCallback(const Guaranteed_AnimEvent& e, const std::string& abil_CodeName);

  float _radius = 4.0f;
  float dmg() const { return _dmg_pcnt0_100; }
  float scaleDmgTaken() const { return _scaleDmgTaken_pcnt; }
  float scaleDmgTaken_dur() const { return _scaleDmgTaken_dur; }
  const SkeletonSwoosh& swoosh() const { return _swoosh; }

 private:
  mfx::TemplateRef _swooshTrail_prefab;
  float _dmg_pcnt0_100 = 0.0f;
  float _scaleDmgTaken_pcnt = 1.0f;
  float _scaleDmgTaken_dur = 0.0f;
  engine::Handle<DeliriousSkeleton> _owner_asSkeleton;
  SkeletonSwoosh _swoosh;
  engine::Handle<engine::Component> _receiver;
};

class RecklessCut : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  void OnAnimCallback(const Guaranteed_AnimEvent& e, const std::string& abil_CodeName);

  float dmg() const { return _dmg; }
  const SkeletonSwoosh& swoosh() const { return _swoosh; }

 private:
  mfx::TemplateRef _swooshTrail_prefab;
  float _abilRange = 0.0f;
  float _dmg = 0.0f;
  engine::Handle<DeliriousSkeleton> _owner_asSkeleton;
  SkeletonSwoosh _swoosh;
  engine::Handle<engine::Component> _receiver;
};

}  // namespace hw
