// Comment_SMBehavior: no behaviour; marks a state for the authors.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class Comment_SMBehavior : public engine::animation::StateBehaviour {
 public:
  void describeFields(engine::FieldVisitor& v) override { (void)v; }
};

}  // namespace hw
