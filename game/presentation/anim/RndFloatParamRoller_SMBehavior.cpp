#include "game/presentation/anim/RndFloatParamRoller_SMBehavior.h"

#include <cmath>

#include "engine/core/random.h"

namespace hw {

void RndFloatParamRoller_SMBehavior::RollRnd(engine::animation::Animator& a) {
  if (_onlyOnce && _initialized) return;
  _initialized = true;
  int top = int(std::trunc(_maxValue * 10000));
  int k = engine::Random::shared().range(0, top);
  a.setFloat(_RndFloatParam_Name, float(k * 0.0001));
}

}  // namespace hw
