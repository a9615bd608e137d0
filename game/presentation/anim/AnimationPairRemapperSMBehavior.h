// AnimationPairRemapperSMBehavior: while a state blends into a paired state (walk into run),
// writes the matching phase of the destination into its playback parameter, through a piecewise
// linear table of (source phase, destination phase) points.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class AnimationPairRemapperSMBehavior : public engine::animation::StateBehaviour {
 public:
  struct AnimPairRemap {
    std::string _destinationStateName;
    engine::animation::ParamName _destinationStateParameter;
    std::vector<glm::vec2> _remappedPercentages{{0, 0}, {1, 1}};
    bool _alreadyRemapped = true;

    void describeFields(engine::FieldVisitor& v) {
      engine::field(v, "_destinationStateName", _destinationStateName);
      engine::field(v, "_destinationStateParameter", _destinationStateParameter);
      engine::field(v, "_remappedPercentages", _remappedPercentages);
    }
    /// The destination phase for source phase t (already reduced to its fractional part).
    float remapped(float t);
    void remapTimeIfNameMatches(engine::animation::Animator& animator, float t, int layer, bool continuous);
  };

  engine::animation::ParamName _offsetParamNameWhichAffectsMe;
  bool _isContinuousRemap_duringTransition = true;
  std::vector<AnimPairRemap> _animPairsRemap;

  void describeFields(engine::FieldVisitor& v) override;
  void onStateEnter(engine::animation::Animator& animator, const engine::animation::StateInfo& state,
                    int layer) override;
  void onStateUpdate(engine::animation::Animator& animator, const engine::animation::StateInfo& state,
                     int layer) override;
};

}  // namespace hw
