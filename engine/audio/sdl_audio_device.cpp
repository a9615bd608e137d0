// The SDL2 audio device: queued float output, topped up once a frame to about 60 ms ahead.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine::audio {

namespace {

/// ALSA prints its own complaints to stderr while SDL probes a machine without a sound card
/// ("ALSA lib conf.c: ... error"); what went wrong reaches SDL_GetError and our notice anyway.
/// SDL loads libasound itself, so the quiet handler goes into the same library, loaded first.
void quietAlsaErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaLibrary() {
  static const bool done = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept loaded: SDL uses it
    if (!alsa) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsaErrorHandler);
    return true;
  }();
  (void)done;
}

class SdlAudioDevice final : public AudioDevice {
 public:
  static std::unique_ptr<AudioDevice> open() {
    silenceAlsaLibrary();
    // No sound device is a state of the machine, not a fault: the game goes on, silent.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::info(std::string("audio: SDL audio cannot start (") + SDL_GetError() + "); playing on the null device");
      return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      log::info(std::string("audio: no sound device (") + SDL_GetError() + "); playing on the null device");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<AudioDevice>(new SdlAudioDevice(id, have.freq, have.channels));
  }
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "sdl"; }
  int sampleRate() const override { return rate_; }
  int channels() const override { return channels_; }
  int64_t framesWanted(double /*dt*/) override {
    const int64_t target = int64_t(rate_ * 0.06);
    const int64_t queued = int64_t(SDL_GetQueuedAudioSize(id_)) / int64_t(sizeof(float) * size_t(channels_));
    return std::max<int64_t>(0, target - queued);
  }
  void submit(std::span<const float> frames) override {
    SDL_QueueAudio(id_, frames.data(), Uint32(frames.size() * sizeof(float)));
  }

 private:
  SdlAudioDevice(SDL_AudioDeviceID id, int rate, int channels) : id_(id), rate_(rate), channels_(channels) {}
  SDL_AudioDeviceID id_;
  int rate_;
  int channels_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSdlAudioDevice() { return SdlAudioDevice::open(); }

}  // namespace engine::audio
