// Audio clips: decoded sound data, loaded by name from content/audio/<name>.wav and shared.
//
// Rules: a clip is immutable once made and shared through AudioClipPtr; its identity (the pointer)
// is what sets of clips compare. Loading never throws: a missing or broken file gives null and one
// log line, and is not retried during the run. Samples are kept as interleaved floats in -1..1.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

class AudioClip {
 public:
  static constexpr const char* kAssetKind = "audio";

  /// A clip from interleaved samples. `channels` is 1 or 2, `sampleRate` above 0 (else empty clip).
  AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  /// Sample frames (one sample per channel each).
  int64_t frames() const { return frames_; }
  /// Length in seconds.
  float length() const { return sampleRate_ > 0 ? float(double(frames_) / sampleRate_) : 0.0f; }
  /// Interleaved samples, frames() * channels() of them.
  std::span<const float> samples() const { return samples_; }
  /// Sample of a channel at a frame; 0 outside the clip. A mono clip answers every channel.
  float sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_) return 0;
    return samples_[size_t(frame) * size_t(channels_) + size_t(channels_ == 1 ? 0 : channel % channels_)];
  }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  int64_t frames_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Why a WAV could not be decoded.
enum class WavError { None, NotRiff, NotWave, NoFormat, NoData, UnsupportedEncoding, BadChannels, Truncated };
const char* toString(WavError e);

struct WavResult {
  AudioClipPtr clip;  ///< null on error
  WavError error = WavError::None;
};

/// Decodes a RIFF/WAVE file: PCM 8, 16, 24 or 32 bit, or 32-bit float; 1 or 2 channels.
[[nodiscard]] WavResult decodeWav(std::span<const uint8_t> bytes, const std::string& name);
/// Encodes 16-bit PCM (samples clamped to -1..1). Used by the sound generator and tests.
std::vector<uint8_t> encodeWav16(std::span<const float> interleaved, int channels, int sampleRate);

/// Clips by name from content/audio/<name>.wav, loaded once and cached for the run.
class AudioClips {
 public:
  /// The clip, or null (logged once) when the file is missing or broken. Empty name: null, no log.
  static AudioClipPtr load(std::string_view name);
  /// The same for a name given by literal: a cached one is found without making a std::string.
  static AudioClipPtr load(const char* name);
  static void clearCache();

 private:
  static AudioClipPtr loadByName(std::string_view name);
};

}  // namespace engine::audio
