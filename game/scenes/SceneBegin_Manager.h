// SceneBegin_Manager's class-wide event `onSceneWithPlayer_Start`: raised when a scene with the
// knight begins, with whether the scene was restarted in place. It lives for the whole run and
// survives scene loads. The player's records subscribe to it (once per holder) to tell the
// equipped abilities and perks that they are equipped; the scene-begin sequence raises it.
#pragma once

#include "game/foundation/FunctionPointers.h"

namespace hw {

class SceneBegin_Manager {
 public:
  static BoolArgFunctionPointer& onSceneWithPlayer_Start() { return _onSceneWithPlayer_Start; }

 private:
  static inline BoolArgFunctionPointer _onSceneWithPlayer_Start;
};

}  // namespace hw
