/*
 * Rolls one whole number per call; the + 1 lets the maximum itself come up, as range excludes its
 * upper bound.
 */
#include "game/presentation/anim/RndIntParamRoller_SMBehavior.h"

#include "engine/core/random.h"

namespace hw {

void RndIntParamRoller_SMBehavior::roll(engine::animation::Animator& a) {
  a.setInteger(_RndIntParam_Name.key(), engine::Random::shared().range(0, _maxRandomNumberInclusive + 1));
}

}  // namespace hw
