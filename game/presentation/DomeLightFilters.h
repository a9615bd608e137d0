// DomeLightFilters: an empty editor marker.
#pragma once

#include "engine/core/component.h"

namespace hw {

class DomeLightFilters : public engine::Component {};

}  // namespace hw
