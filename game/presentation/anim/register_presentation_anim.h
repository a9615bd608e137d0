// Registers the presentation kit's animation and audio types (and the engine animation and audio
// modules' own) so content can name them. Call once at start-up.
#pragma once

namespace hw {
void registerPresentationAnimTypes();
}
