// HealthChange_AbilOutput: the health change one ability tick gives one target.
#pragma once

namespace hw {

class HealthChange_AbilOutput {
 public:
  HealthChange_AbilOutput() = default;
  HealthChange_AbilOutput(float healthChange, bool absorbChange_ifPossible)
      : healthChange(healthChange), absorbChange_ifPossible(absorbChange_ifPossible) {}

  /// Negative: damage; positive: healing; in raw stat units.
  float healthChange = 0.0f;
  /// Whether the target's absorb shields may take the change.
  bool absorbChange_ifPossible = true;
};

}  // namespace hw
