// FX_MoveAround: an empty editor marker.
#pragma once

#include "engine/core/component.h"

namespace hw {

class FX_MoveAround : public engine::Component {};

}  // namespace hw
