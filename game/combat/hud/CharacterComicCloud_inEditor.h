// CharacterComicCloud_inEditor: a marker component without fields or behaviour.
#pragma once

#include "engine/core/component.h"

namespace hw {

class CharacterComicCloud_inEditor : public engine::Component {};

}  // namespace hw
