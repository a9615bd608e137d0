/*
 * Moves a stamina value on each Core update and turns its threshold crossings into single
 * callbacks. Spending is a flag the owner raises and the next UpdateBy consumes, so it must be
 * raised again for each frame of use. Comparing the state with that of the previous update keeps a
 * callback from repeating.
 */
#include "game/combat/hud/ExhaustTracker.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

void ExhaustTracker::onCreated() { registerCoreStep<ExhaustTracker>(this, &ExhaustTracker::UpdateByCore); }

void ExhaustTracker::onDestroyed() { unregisterCoreStep<ExhaustTracker>(this, &ExhaustTracker::UpdateByCore); }

void ExhaustTracker::BindFunctionDelegates(const ZeroArgFunctionPointer::DelegateType& becameExhausted,
                                           const ZeroArgFunctionPointer::DelegateType& becameNonExhausted) {
  _currStamina = _maxStamina;
  _nonExhaustedAfterStamina = std::clamp(_nonExhaustedAfterStamina, 0.0f, std::max(0.0f, _maxStamina));
  // Clearing first makes a second binding replace the callbacks instead of adding to them.
  _becameExhausted.clear();
  _becameNonExhausted.clear();
  if (becameExhausted) _becameExhausted.add(becameExhausted);
  if (becameNonExhausted) _becameNonExhausted.add(becameNonExhausted);
}

void ExhaustTracker::UpdateByCore() { UpdateBy(static_cast<float>(world().clock().deltaTime)); }

void ExhaustTracker::UpdateBy(float dt) {
  _currStamina += _wasExhausting_thisFrame ? -dt : dt;
  // std::clamp needs ordered bounds, so the upper one is never allowed below the lower.
  _currStamina = std::clamp(_currStamina, _smallestNegativeStamina, std::max(_smallestNegativeStamina, _maxStamina));
  _wasExhausting_thisFrame = false;
  if (_currStamina < 0) _isExhausted = true;
  // Between 0 and the threshold the state holds: with the defaults, 1.2 stays exhausted while
  // refilling and stays usable while draining from 2.
  if (_currStamina > _nonExhaustedAfterStamina) {
    _isExhausted = false;
    if (_wasExaustedPrevFrame) _becameNonExhausted();
  } else if (_isExhausted && !_wasExaustedPrevFrame) {
    _becameExhausted();
  }
  _wasExaustedPrevFrame = _isExhausted;
}

void ExhaustTracker::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_currStamina", _currStamina);
  engine::field(v, "_maxStamina", _maxStamina);
  engine::field(v, "_nonExhaustedAfterStamina", _nonExhaustedAfterStamina);
  engine::field(v, "_smallestNegativeStamina", _smallestNegativeStamina);
}

}  // namespace hw
