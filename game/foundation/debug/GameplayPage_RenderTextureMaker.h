// GameplayPage_RenderTextureMaker: a component base with no behaviour of its own.
#pragma once

#include "game/foundation/Monobehoover.h"

namespace hw {

class GameplayPage_RenderTextureMaker : public Monobehoover {};

}  // namespace hw
