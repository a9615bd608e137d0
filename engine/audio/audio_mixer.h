// AudioMixer: adds every playing source of a world into one output buffer, resampling each clip
// to the output rate (linear interpolation) with its pitch, volume and the master volume.
// AudioSystem: the world service that owns a mixer and a device and runs them once a frame.
//
// Rules: sources register themselves with their world's mixer when created; the mixer keeps
// checked handles and drops dead ones. The mix is clamped to -1..1. Main thread only: the SDL
// device is fed by queueing, so no audio thread ever touches a source.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_settings.h"
#include "engine/core/object.h"

namespace engine {
class World;
}

namespace engine::audio {

class AudioSource;

class AudioMixer {
 public:
  AudioMixer(const AudioSettings& settings, int sampleRate, int channels)
      : settings_(settings), rate_(sampleRate), channels_(channels) {}

  void add(AudioSource* source);
  /// Renders out.size() / channels frames (out is overwritten) and advances every source.
  void mix(std::span<float> out);
  /// Advances every source by `frames` frames as mix() would, rendering nothing (for a device
  /// that discards the sound): the same play positions, ends and one-shots dropped.
  void skip(int64_t frames);
  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  size_t sourceCount() const { return sources_.size(); }

 private:
  const AudioSettings& settings_;
  int rate_;
  int channels_;
  std::vector<Handle<AudioSource>> sources_;
};

class AudioSystem {
 public:
  /// Attaches itself to `world` as a service and hooks its update into the late phase. Sources
  /// already in the world are picked up. `settings` must outlive the system.
  AudioSystem(World& world, const AudioSettings& settings, std::unique_ptr<AudioDevice> device);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioMixer& mixer() { return mixer_; }
  AudioDevice& device() { return *device_; }
  /// Renders what the device wants after `dt` real seconds (the late hook calls it every frame).
  void update(double dt);

 private:
  World& world_;
  std::unique_ptr<AudioDevice> device_;
  AudioMixer mixer_;
  std::vector<float> buffer_;
  int hook_ = 0;
};

}  // namespace engine::audio
