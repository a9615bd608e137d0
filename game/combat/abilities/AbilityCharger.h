// AbilityCharger: runs one ability charge at a time on a monster. Progress fills from 0 to 1 at
// (usable haste + usable haste of the ability's kind) / the entry's charging time per second of
// game time, shown in the charge slot of the owner's nameplate; the owner's outline blinks in the
// colour of the ability's intent; the brain's charge and use animations are launched at the right
// moments (the use animation exactly once). A charge ends by completing (_OnCompleted) or by being
// countered (_OnCountered), each at most once; a charge whose owner is gone or dying ends silently
// (no callback) in its next step, and leaves the registry then.
// While charging, the charger is listed in the world's charging registry for the entry.
//
// Each progress step is followed by a frame wait, so a charge completes in the frame after the
// step that filled it; a charging time of 0 or less fills in the first step and completes one
// frame later.
#pragma once


#include <glm/vec4.hpp>
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"

#include "game/combat/StatName.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class Character;
class I_AbilityChargeSlot;

class AbilityCharger : public engine::Component {
 public:
  using AnimLaunch = engine::SmallFunction<void(AbilityClass abilityClass)>;
  /// The signature of an ability class's "ChargingFailed" hook: (the charging owner, the blocker).
  using ChargingFailedHook = void(Character* owner, Character* blocker);

  /// Progress at which the use animation is launched unless the caller says otherwise.
  static constexpr float kDefaultUseAnimThreshold = 0.85f;

  bool isCharging() const;
  float charge_pcnt_progress() const { return _charge_pcnt_progress; }
  const AbilityInfo* abil_info() const { return _abil_info; }
  Character* owner() const;

  /// Starts a charge of `ability_info` (a running one is replaced without callbacks being called).
  void BeginCharging(const AbilityInfo& ability_info, bool notify_with_outline,
                     const ZeroArgFunctionPointer& onCompleted, const ZeroArgFunctionPointer& onCountered,
                     AnimLaunch launch_ChargeAbil_anim, AnimLaunch launch_useAbil_anim,
                     float do_useAnim_when_ChargedPcnt = kDefaultUseAnimThreshold);
  /// Counters the running charge: the class's "ChargingFailed" hook (owner, blocker) when it has
  /// one, the end, then _OnCountered. False, calling nothing, when idle. The penalty is the brain's.
  bool tryInterrupt_Charging(Character* blockerChar, float timePenalty = 0.0f);

  void ChargingCompleted();
  void EndCharging();
  void SetupInfo_fromAbilityManager();
  void notify_viaColorOutline();

  /// The outline colour of an intent.
  static glm::vec4 outlineColour(AbilityIntent intent);
  /// The haste stat of a gist's kind; `unknown` for a gist that is not exactly one kind.
  static StatName kindHaste(AbilityGist gist);

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
  void onCreated() override;
  void onDestroyed() override;

  virtual engine::Sequence Charge();
  virtual void Update_charge_pcnt_progress();

 private:
  static engine::Sequence chargeSequence(AbilityCharger* self);
  /// The end of a charge whose owner is gone or dying: no callback; it leaves the registry.
  void endSilently();
  I_AbilityChargeSlot* chargeSlot() const;

  ZeroArgFunctionPointer _OnCompleted;
  ZeroArgFunctionPointer _OnCountered;
  AnimLaunch _launch_chargeAbil_anim;
  AnimLaunch _launch_useAbil_anim;
  float _charge_pcnt_progress = 0.0f;
  engine::Handle<Character> _OWNER_character;
  const AbilityInfo* _abil_info = nullptr;
  float _do_useAnim_when_ChargedPcnt = kDefaultUseAnimThreshold;
  engine::SequenceHandle _charging_crtn;
  double _elapsedSeconds_stretchy = 0.0;  // double: 120 steps of 1/60 s must add up to 2 s
  bool _useAnimLaunched = false;
};

}  // namespace hw
