// AudioMisc: the pitch rule of PitchVariation, drawing from the shared random generator.
#pragma once

#include "engine/audio/audio_source.h"
#include "game/presentation/anim/PitchVariation.h"

namespace hw {

class AudioMisc {
 public:
  /// dont_variate sets 1 without drawing; rules 1..6 draw r in 0..1 once; other values leave the pitch.
  static void setSourcesPitch_viaVariation(PitchVariation pitch, engine::audio::AudioSource& source);
  /// The pitch the rule gives for the drawn number r (rules 1..6); negative for no change.
  static float pitchFor(PitchVariation pitch, float r);
};

}  // namespace hw
