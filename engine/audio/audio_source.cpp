/*
 * Keeps a source's play state and adds its sound to the mixer's output. Control calls such as
 * playFrom only change the state; the mixer then calls mixInto, or skip when the device discards,
 * to move the clip and the one-shots on and drop those that ended. Positions count clip frames, so
 * pitch and sample rates enter only through the step.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/voice_position.h"
#include "engine/core/world.h"

namespace engine::audio {

void AudioSource::setClip(AudioClipPtr clip) {
  if (clip != clip_) {
    playing_ = false;
    position_ = 0;
  }
  clip_ = std::move(clip);
}

void AudioSource::playFrom(float seconds) {
  if (!clip_) {
    playing_ = false;
    return;
  }
  setTime(seconds);
  playing_ = clip_->frames() > 0;
}

void AudioSource::stop() {
  playing_ = false;
  position_ = 0;
  oneShots_.clear();
}

float AudioSource::time() const {
  if (!clip_) return 0;
  return float(position_ / clip_->sampleRate());
}

void AudioSource::setTime(float seconds) {
  if (!clip_ || !std::isfinite(seconds)) {
    position_ = 0;
    return;
  }
  // The end itself is allowed: a playing source put there ends at the next mix, or wraps to the
  // start when looping.
  position_ = std::clamp(double(seconds) * clip_->sampleRate(), 0.0, double(clip_->frames()));
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
  if (!clip || clip->frames() == 0) return;
  oneShots_.push_back({std::move(clip), 0, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f});
}

void AudioSource::setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
void AudioSource::setPitch(float p) { pitch_ = std::isfinite(p) ? std::clamp(p, 0.0f, 4.0f) : 1.0f; }

void AudioSource::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "_clip", clipRef_);
  field(v, "_volume", volume_);
  field(v, "_pitch", pitch_);
  field(v, "_loop", loop_);
  field(v, "_playOnAwake", playOnAwake_);
  if (v.isReading()) {
    // Reading writes the fields directly, so the values go through the setters to be clamped.
    setVolume(volume_);
    setPitch(pitch_);
  }
}

void AudioSource::onCreated() {
  if (!clip_ && !clipRef_.empty()) clip_ = AudioClips::load(clipRef_.name);
  // If no audio system exists yet, its constructor picks this source up later.
  if (auto* system = world().service<AudioSystem>()) system->mixer().add(this);
  if (playOnAwake_) play();
}

// Unlike stop, this keeps the clip's position, though play starts from 0 anyway.
void AudioSource::onDisable() {
  playing_ = false;
  oneShots_.clear();
}

void AudioSource::onDestroyed() { oneShots_.clear(); }

bool AudioSource::mixVoice(Voice& v, std::span<float> out, int channels, int outRate, float gain, float pitch,
                           bool loop) {
  const AudioClip& c = *v.clip;
  const int64_t frames = c.frames();
  if (frames == 0) return false;
  // Clip frames per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz device steps by 0.5.
  const double step = double(pitch) * c.sampleRate() / outRate;
  const size_t outFrames = out.size() / size_t(channels);
  for (size_t f = 0; f < outFrames; ++f) {
    if (v.position >= double(frames)) {
      if (!loop) return false;
      // Keeps the overshoot, so a 100-frame loop that reached 100.5 goes on at 0.5 and stays in
      // time.
      v.position = std::fmod(v.position, double(frames));
    }
    const int64_t i = int64_t(v.position);
    const float frac = float(v.position - double(i));
    // The last frame blends into the first when looping, else into itself, as sample() gives 0
    // past the end.
    const int64_t j = (i + 1 < frames) ? i + 1 : (loop ? 0 : i);
    for (int ch = 0; ch < channels; ++ch) {
      float a = c.sample(i, ch), b = c.sample(j, ch);
      out[f * size_t(channels) + size_t(ch)] += (a + (b - a) * frac) * gain;
    }
    v.position += step;
  }
  // A voice that ends exactly with the block is reported now, not one mix later.
  if (!loop && v.position >= double(frames)) return false;
  return true;
}

void AudioSource::mixInto(std::span<float> out, int channels, int outRate, float master) {
  if (!isActiveAndEnabled()) return;
  if (playing_ && clip_) {
    Voice main{clip_, position_, 1};
    playing_ = mixVoice(main, out, channels, outRate, volume_ * master, pitch_, loop_);
    position_ = playing_ ? main.position : 0;
  }
  for (size_t k = 0; k < oneShots_.size();) {
    if (mixVoice(oneShots_[k], out, channels, outRate, volume_ * master * oneShots_[k].gain, pitch_, false)) {
      ++k;
    } else {
      // k stays, since the next voice moves into this slot.
      oneShots_.erase(oneShots_.begin() + std::ptrdiff_t(k));
    }
  }
}

void AudioSource::skip(int64_t frames, int outRate) {
  if (!isActiveAndEnabled()) return;
  if (playing_ && clip_) {
    const double step = double(pitch_) * clip_->sampleRate() / outRate;
    playing_ = advanceVoicePosition(position_, step, frames, clip_->frames(), loop_);
    if (!playing_) position_ = 0;
  }
  for (size_t k = 0; k < oneShots_.size();) {
    Voice& v = oneShots_[k];
    const double step = double(pitch_) * v.clip->sampleRate() / outRate;
    if (advanceVoicePosition(v.position, step, frames, v.clip->frames(), false)) {
      ++k;
    } else {
      oneShots_.erase(oneShots_.begin() + std::ptrdiff_t(k));
    }
  }
}

}  // namespace engine::audio
