// Audio settings: the values the audio engine reads when it mixes. The app owns one and hands it
// to whoever changes it (the game's settings) and to the audio engine once that exists.
#pragma once

namespace engine::audio {

struct AudioSettings {
  /// Factor on every sound, 0..1 (callers clamp).
  float masterVolume = 1;
};

}  // namespace engine::audio
