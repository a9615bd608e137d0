// CommentBehavior: an empty component that carries a comment in the editor.
#pragma once

#include "engine/core/component.h"

namespace hw {

class CommentBehavior : public engine::Component {};

}  // namespace hw
