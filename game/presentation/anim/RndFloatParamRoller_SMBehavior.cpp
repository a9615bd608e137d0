/*
 * Draws a whole number of steps and scales it by 0.0001, so a _maxValue of 1 gives 0 to about
 * 0.9999.
 */
#include "game/presentation/anim/RndFloatParamRoller_SMBehavior.h"

#include <cmath>

#include "engine/core/random.h"

namespace hw {

void RndFloatParamRoller_SMBehavior::roll(engine::animation::Animator& a) {
  int top = int(std::trunc(_maxValue * 10000));
  int k = engine::Random::shared().range(0, top);
  a.setFloat(_RndFloatParam_Name.key(), float(k * 0.0001));
}

}  // namespace hw
