// Audio devices: where the mixer's output goes. The app picks one by name ("sdl" or "null");
// tests always use the null device, which asks for exactly as many frames as real time has
// passed, so play positions advance as they would on a speaker. The null device either keeps
// the last block it was given (for tests that listen) or takes none at all: then the mixer only
// moves the voices on, which is all a headless run needs of sound.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::audio {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  /// How many frames to render now, after `dt` seconds of real time since the last call.
  virtual int64_t framesWanted(double dt) = 0;
  /// Takes the rendered frames (interleaved floats, channels() wide).
  virtual void submit(std::span<const float> frames) = 0;
  /// True when the device takes no samples: the system then moves every voice on by the frames
  /// wanted without rendering them (the same positions and ends) and calls skip() instead of submit().
  virtual bool discards() const { return false; }
  /// Takes `frames` frames of time without their samples (devices that discard).
  virtual void skip(int64_t frames) { (void)frames; }
};

/// Plays nothing. Keeps the last block and its peak for tests, or (KeepBlocks::No) takes no
/// blocks at all, so nothing is rendered for it.
class NullAudioDevice final : public AudioDevice {
 public:
  enum class KeepBlocks { Yes, No };
  explicit NullAudioDevice(int sampleRate = 48000, int channels = 2, KeepBlocks keep = KeepBlocks::Yes)
      : rate_(sampleRate), channels_(channels), keep_(keep) {}
  const char* name() const override { return "null"; }
  int sampleRate() const override { return rate_; }
  int channels() const override { return channels_; }
  int64_t framesWanted(double dt) override;
  void submit(std::span<const float> frames) override;
  bool discards() const override { return keep_ == KeepBlocks::No; }
  void skip(int64_t frames) override;
  /// Switches between keeping blocks and taking none (from the next frame on).
  void setKeepBlocks(KeepBlocks keep) { keep_ = keep; }

  /// The last block (empty after a frame that took none).
  const std::vector<float>& lastBlock() const { return last_; }
  /// Largest absolute sample of the last block.
  float lastPeak() const { return peak_; }
  int64_t framesSubmitted() const { return total_; }

 private:
  int rate_;
  int channels_;
  KeepBlocks keep_;
  double carry_ = 0;
  std::vector<float> last_;
  float peak_ = 0;
  int64_t total_ = 0;
};

/// The device of that name: "null" (taking no blocks), or "sdl" (null, logged, when SDL audio is not built in or
/// cannot open; callers fall back to the null device). In the engine_audio_devices library.
std::unique_ptr<AudioDevice> makeAudioDevice(const std::string& name);

}  // namespace engine::audio
