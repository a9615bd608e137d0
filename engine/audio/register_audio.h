// Registers the audio module's component types (AudioSource) so content can name them.
#pragma once

namespace engine::audio {
void registerAudioTypes();
}
