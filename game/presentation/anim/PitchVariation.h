// PitchVariation: the fixed random pitch rules applied by AudioMisc.
#pragma once

namespace hw {

enum class PitchVariation : int {
  dont_variate = 0,
  variate_10_percent_up = 1,
  variate_10_percent_down = 2,
  variate_10_percent_up_down = 3,
  variate_20_percent_up = 4,
  variate_20_percent_down = 5,
  variate_20_percent_up_down = 6,
};

}  // namespace hw
