// The composition root's type registration: every engine and game type that content can name.
// The apps and the content check call it once at start-up.
#pragma once

namespace hw {
void registerGameTypes();
}
