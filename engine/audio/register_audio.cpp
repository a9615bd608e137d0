/*
 * Makes AudioSource known to the type registry as a Component, once the core types are registered.
 */
#include "engine/audio/register_audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"

namespace engine::audio {

void registerAudioTypes() {
  registerCoreTypes();
  TypeRegistry::instance().add<AudioSource, Component>("AudioSource", "Engine");
}

}  // namespace engine::audio
