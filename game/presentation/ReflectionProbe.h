// Ours: a project helper, not one of the game's given classes.
// ReflectionProbe: stands in for the engine's reflection probe (the renderer has none): a switch
// whose enabled flag ReflectProbe_byCameraDist turns on and off.
#pragma once

#include "engine/core/component.h"

namespace hw {

class ReflectionProbe : public engine::Component {};

}  // namespace hw
