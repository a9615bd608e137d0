/*
 * Turns a device name into a device, or into null with an error logged when the name is unknown or
 * SDL audio is not built in. Names must match exactly, capitals included.
 */
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

namespace engine::audio {

#ifdef HW_HAVE_SDL_AUDIO
std::unique_ptr<AudioDevice> makeSdlAudioDevice();
#endif

std::unique_ptr<AudioDevice> makeAudioDevice(const std::string& name) {
  if (name == "null") return std::make_unique<NullAudioDevice>(48000, 2, NullAudioDevice::KeepBlocks::No);
  if (name == "sdl") {
#ifdef HW_HAVE_SDL_AUDIO
    return makeSdlAudioDevice();
#else
    log::error("audio: this build has no SDL audio; using the null device");
    return nullptr;
#endif
  }
  log::error("audio: unknown device \"" + name + "\" (\"sdl\" or \"null\")");
  return nullptr;
}

}  // namespace engine::audio
