#include "engine/audio/register_audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"

namespace engine::audio {

void registerAudioTypes() { TypeRegistry::instance().add<AudioSource, Component>("AudioSource", "Engine"); }

}  // namespace engine::audio
