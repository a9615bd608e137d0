// RndSpacedAudio_PlayerSMBehavior: no behaviour (kept so controllers that name it load).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class RndSpacedAudio_PlayerSMBehavior : public engine::animation::StateBehaviour {
 public:
  void describeFields(engine::FieldVisitor& v) override { (void)v; }
};

}  // namespace hw
