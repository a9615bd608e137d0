// ParamTweekerSMBehavior: on state enter, listed floats and ints go to 0, then the two bool lists to false and true.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

// Four authored name lists drive a one-time write of animator parameters each time the state is
// entered. The lists are filled through describeFields and walked in a fixed order, floats, ints,
// then bools. Nothing is written on update or exit, so the values hold until something else
// changes them.
class ParamTweekerSMBehavior : public engine::animation::StateBehaviour {
 public:
  std::vector<engine::animation::ParamName> floats_to_zero_onEnter, ints_to_zero_onEnter, bools_to_false_onEnter, bools_to_true_onEnter;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "floats_to_zero_onEnter", floats_to_zero_onEnter);
    engine::field(v, "ints_to_zero_onEnter", ints_to_zero_onEnter);
    engine::field(v, "bools_to_false_onEnter", bools_to_false_onEnter);
    engine::field(v, "bools_to_true_onEnter", bools_to_true_onEnter);
  }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    for (const auto& n : floats_to_zero_onEnter) a.setFloat(n.key(), 0);
    for (const auto& n : ints_to_zero_onEnter) a.setInteger(n.key(), 0);
    // An empty list simply writes nothing.
    for (const auto& n : bools_to_false_onEnter) a.setBool(n.key(), false);
    // Runs last, so a bool named in both bool lists ends up true.
    for (const auto& n : bools_to_true_onEnter) a.setBool(n.key(), true);
  }
};

}  // namespace hw
