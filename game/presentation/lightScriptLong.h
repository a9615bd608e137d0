// lightScriptLong: a lightScript flash from intensity 5 with half the factor.
#pragma once

#include "game/presentation/lightScript.h"

namespace hw {

class lightScriptLong : public lightScript {
 public:
  lightScriptLong() : lightScript(5, 0.00005f) {}
};

}  // namespace hw
