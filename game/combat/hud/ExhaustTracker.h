// ExhaustTracker: a stamina gauge with hysteresis. The owner marks each frame in which it spends
// stamina (Update_asWorsenExhausting); stamina drains by the game frame time while spending and
// refills by it otherwise, within [_smallestNegativeStamina, _maxStamina]. The tracker becomes
// exhausted when stamina falls below 0 and recovers only when it rises above
// _nonExhaustedAfterStamina; each transition is told once through the owner's two callbacks.
// Its update runs in Core's usual group from creation until it is destroyed.
#pragma once

#include "engine/core/component.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class ExhaustTracker : public engine::Component {
 public:
  float _currStamina = 2;
  float _maxStamina = 2;
  float _nonExhaustedAfterStamina = 1.5f;
  float _smallestNegativeStamina = -3;

  bool isExhausted() const { return _isExhausted; }
  float currStamina() const { return _currStamina; }

  /// Refills stamina, clamps the recovery threshold into [0, max] and keeps the two callbacks.
  void BindFunctionDelegates(const ZeroArgFunctionPointer::DelegateType& becameExhausted,
                             const ZeroArgFunctionPointer::DelegateType& becameNonExhausted);
  /// Marks the current frame as spending (counted once per update however often it is called).
  void Update_asWorsenExhausting() { _wasExhausting_thisFrame = true; }
  /// Stamina becomes the recovery threshold; the state itself changes at the next update that
  /// finds stamina above it.
  void ManuallyForce_NoLongerExhausted() { _currStamina = _nonExhaustedAfterStamina; }

  /// One update with frame time `dt` (Core calls it with the game frame time).
  void UpdateBy(float dt);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void UpdateByCore();

  bool _isExhausted = false;
  bool _wasExaustedPrevFrame = false;
  bool _wasExhausting_thisFrame = false;
  ZeroArgFunctionPointer _becameExhausted;
  ZeroArgFunctionPointer _becameNonExhausted;
};

}  // namespace hw
