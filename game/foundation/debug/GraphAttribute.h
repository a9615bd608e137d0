// GraphAttribute: an editor attribute holding a count given when it is made.
#pragma once

#include <cstdint>

namespace hw {

struct GraphAttribute {
  explicit GraphAttribute(int32_t count_) : count(count_) {}
  int32_t count;
};

}  // namespace hw
