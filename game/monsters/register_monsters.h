// Registers the types of the monsters subsystem that content can name (the player types first).
#pragma once

namespace hw {
void registerMonstersTypes();
}
