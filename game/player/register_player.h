// Registers the types of the player subsystem that content can name (the combat types first).
#pragma once

namespace hw {
void registerPlayerTypes();
}
