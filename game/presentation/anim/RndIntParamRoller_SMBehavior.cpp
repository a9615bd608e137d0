#include "game/presentation/anim/RndIntParamRoller_SMBehavior.h"

#include "engine/core/random.h"

namespace hw {

void RndIntParamRoller_SMBehavior::RollRnd(engine::animation::Animator& a) {
  if (_onlyOnce && _initialized) return;
  _initialized = true;
  a.setInteger(_RndIntParam_Name, engine::Random::shared().range(0, _maxRandomNumberInclusive + 1));
}

}  // namespace hw
