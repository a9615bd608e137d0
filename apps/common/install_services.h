// The composition root's wiring of the game's services into the frame driver: the start-up steps
// that every new Core runs, in their fixed order (settings, ability catalogue, scene progress,
// scene difficulty). Steps whose service does not exist yet are left empty.
#pragma once

namespace hw {
void installStartupServices();
}
