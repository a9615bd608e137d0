#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace engine::audio {

namespace {
// Room for the sources of a crowded fight, made at the first source (the scene's load), so that a
// monster's sounds made in play find room.
constexpr size_t kSourceRoom = 512;
}  // namespace

void AudioMixer::add(AudioSource* source) {
  if (!source) return;
  if (sources_.capacity() < kSourceRoom) sources_.reserve(kSourceRoom);
  for (const auto& h : sources_)
    if (h.get() == source) return;
  sources_.emplace_back(source);
}

void AudioMixer::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  float master = std::isfinite(settings_.masterVolume) ? std::clamp(settings_.masterVolume, 0.0f, 1.0f) : 1.0f;
  // Sources may be destroyed by nothing here, but copy the handles so adding during a mix is safe.
  for (size_t k = 0; k < sources_.size(); ++k)
    if (AudioSource* s = sources_[k].get()) s->mixInto(out, channels_, rate_, master);
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

void AudioMixer::skip(int64_t frames) {
  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  for (size_t k = 0; k < sources_.size(); ++k)
    if (AudioSource* s = sources_[k].get()) s->skip(frames, rate_);
}

AudioSystem::AudioSystem(World& world, const AudioSettings& settings, std::unique_ptr<AudioDevice> device)
    : world_(world),
      device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()),
      mixer_(settings, device_->sampleRate(), device_->channels()) {
  world_.attachService<AudioSystem>(this);
  for (AudioSource* s : world_.findAll<AudioSource>(true)) mixer_.add(s);
  hook_ = world_.addHook(FramePhase::Late, HookOrder::Audio, [this](World& w) { update(w.clock().unscaledDeltaTime); });
}

AudioSystem::~AudioSystem() {
  world_.removeHook(hook_);
  world_.detachService<AudioSystem>(this);
}

void AudioSystem::update(double dt) {
  int64_t frames = device_->framesWanted(dt);
  if (frames <= 0) return;
  if (device_->discards()) {  // nobody hears it: the voices move on, nothing is rendered
    mixer_.skip(frames);
    device_->skip(frames);
    return;
  }
  // The count wanted wobbles by a frame around the rate over the frame time: keep headroom so a
  // frame that wants one more sample than ever before does not allocate.
  const size_t samples = size_t(frames) * size_t(device_->channels());
  if (samples > buffer_.capacity()) buffer_.reserve(samples + samples / 4);
  buffer_.resize(samples);
  mixer_.mix(buffer_);
  device_->submit(buffer_);
}

int64_t NullAudioDevice::framesWanted(double dt) {
  if (!(dt > 0)) return 0;
  carry_ += dt * rate_;
  int64_t n = int64_t(std::floor(carry_ + 1e-6));
  carry_ -= double(n);
  return n;
}

void NullAudioDevice::skip(int64_t frames) {
  last_.clear();
  peak_ = 0;
  total_ += frames;
}

void NullAudioDevice::submit(std::span<const float> frames) {
  if (frames.size() > last_.capacity()) last_.reserve(frames.size() + frames.size() / 4);  // as the mixer's buffer
  last_.assign(frames.begin(), frames.end());
  peak_ = 0;
  for (float s : frames) peak_ = std::max(peak_, std::fabs(s));
  total_ += int64_t(frames.size() / size_t(channels_));
}

}  // namespace engine::audio
