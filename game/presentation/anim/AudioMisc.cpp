/*
 * Turns a PitchVariation and one random draw into a playback pitch and puts it on an audio source.
 * The mapping in pitchFor is kept apart from the draw, so a given r yields the same pitch each
 * time.
 */
#include "game/presentation/anim/AudioMisc.h"

#include "engine/core/random.h"

namespace hw {

float AudioMisc::pitchFor(PitchVariation pitch, float r) {
  auto two = [r](float low, float high) { return r < 0.5f ? low : high; };
  // Three near-equal bands: under the 10 percent up-down rule, r = 0.2 gives 0.9, 0.5 gives 1.0
  // and 0.8 gives 1.1.
  auto three = [r](float low, float mid, float high) { return r < 0.333f ? low : (r < 0.667f ? mid : high); };
  switch (pitch) {
    case PitchVariation::dont_variate:
      return 1.0f;
    case PitchVariation::variate_10_percent_up:
      return two(1.0f, 1.1f);
    case PitchVariation::variate_10_percent_down:
      return two(0.9f, 1.0f);
    case PitchVariation::variate_10_percent_up_down:
      return three(0.9f, 1.0f, 1.1f);
    case PitchVariation::variate_20_percent_up:
      return two(1.0f, 1.2f);
    case PitchVariation::variate_20_percent_down:
      return two(0.8f, 1.0f);
    case PitchVariation::variate_20_percent_up_down:
      return three(0.8f, 1.0f, 1.2f);
  }
  return -1;
}

void AudioMisc::setSourcesPitch_viaVariation(PitchVariation pitch, engine::audio::AudioSource& source) {
  if (pitch == PitchVariation::dont_variate) {
    source.setPitch(1);
    return;
  }
  int raw = static_cast<int>(pitch);
  // Values outside the rules return before the draw, so they do not advance the shared generator.
  if (raw < 1 || raw > 6) return;
  float p = pitchFor(pitch, engine::Random::shared().value());
  if (p > 0) source.setPitch(p);
}

}  // namespace hw
