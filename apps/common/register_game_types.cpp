#include "apps/common/register_game_types.h"

#include "game/foundation/register_foundation.h"

namespace hw {

void registerGameTypes() { registerFoundationTypes(); }

}  // namespace hw
