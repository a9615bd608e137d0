// FireLightScript: a lightScript flash (intensity 7, factor 0.0001).
#pragma once

#include "game/presentation/lightScript.h"

namespace hw {

class FireLightScript : public lightScript {
 public:
  FireLightScript() : lightScript(7, 0.0001f) {}
};

}  // namespace hw
