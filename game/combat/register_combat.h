// Registers the types of the characters and the ability framework that content can name.
#pragma once

namespace hw {
void registerCombatTypes();
}
