// AudioSource: a component that plays one clip at a time (plus any number of one-shots) through
// the world's audio mixer.
//
// Rules: play positions advance only when the mixer renders (AudioSystem::update, once a frame in
// the late phase, in real time whatever the time scale). A source on a world without an audio
// system keeps its state but never advances. Volume is clamped to 0..1, pitch to 0..4 (0 holds
// the position). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine::audio {

class AudioMixer;

class AudioSource : public Component {
 public:
  // Clip and playback ------------------------------------------------------------------------
  AudioClipPtr clip() const { return clip_; }
  /// Sets the clip; a playing source stops (as it would when its clip is swapped).
  void setClip(AudioClipPtr clip);
  /// Plays the clip from its start. Without a clip nothing plays.
  void play() { playFrom(0); }
  /// Plays from `seconds` into the clip (clamped to the clip).
  void playFrom(float seconds);
  /// Stops the clip and every one-shot.
  void stop();
  /// True while the clip or a one-shot plays.
  bool isPlaying() const { return playing_ || !oneShots_.empty(); }
  /// Play position of the clip in seconds.
  float time() const;
  void setTime(float seconds);
  /// Plays `clip` once over whatever plays, at `volumeScale` times the source's volume.
  void playOneShot(AudioClipPtr clip, float volumeScale = 1);

  // Settings ---------------------------------------------------------------------------------
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }

  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDisable() override;
  void onDestroyed() override;

 private:
  friend class AudioMixer;
  struct Voice {
    AudioClipPtr clip;
    double position = 0;  // in clip frames
    float gain = 1;
  };
  /// Adds `frames` frames of this source to `out` (interleaved, `channels` wide) and advances it.
  void mixInto(std::span<float> out, int channels, int outRate, float master);
  /// Advances it by `frames` output frames as mixInto would, rendering nothing.
  void skip(int64_t frames, int outRate);
  static bool mixVoice(Voice& v, std::span<float> out, int channels, int outRate, float gain, float pitch, bool loop);

  AssetRef<AudioClip> clipRef_;
  AudioClipPtr clip_;
  double position_ = 0;
  bool playing_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;
  std::vector<Voice> oneShots_;
};

}  // namespace engine::audio
