#include "engine/audio/voice_position.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {

// How many of the next additions of `step` to `position` (at most `left`) are exact multiples of
// one rounded amount: the position before each is below `clipEnd` and every result stays below
// the top of the position's power-of-two range. Writes the position after them to `after`.
// Returns 0 or 1 when the additions must be made one by one.
int64_t runOfAdditions(double position, double step, int64_t left, double clipEnd, double& after) {
  if (!(position > 0)) return 0;  // from 0 the first addition gives the step itself
  int e = 0;
  std::frexp(position, &e);  // position in [2^(e-1), 2^e)
  if (e > 53) return 0;      // positions are far smaller than this; stay on the plain path
  const double spacing = std::ldexp(1.0, e - 53);
  const double q = step / spacing;  // exact: a power-of-two scaling
  if (!(q < 0x1p52)) return 0;      // the first addition leaves the range anyway
  const double whole = std::floor(q);
  const double frac = q - whole;
  if (frac == 0.5) return 0;  // halfway: the rounding depends on the position's last bit
  const int64_t added = int64_t(frac < 0.5 ? whole : whole + 1);
  const int64_t start = int64_t(position / spacing);  // in [2^52, 2^53)
  constexpr int64_t kTop = int64_t(1) << 53;
  int64_t run = left;
  if (added > 0) run = std::min(run, (kTop - 1 - start) / added);
  if (clipEnd < std::ldexp(1.0, e) && added > 0) {
    const int64_t end = int64_t(clipEnd / spacing);  // exact: an integer below 2^e
    run = std::min(run, (end - 1 - start) / added + 1);
  }
  after = double(start + run * added) * spacing;
  return run;
}

}  // namespace

bool advanceVoicePosition(double& position, double step, int64_t outFrames, int64_t clipFrames, bool loop) {
  if (clipFrames <= 0) return false;
  const double clipEnd = double(clipFrames);
  int64_t left = outFrames;
  while (left > 0) {
    if (position >= clipEnd) {
      if (!loop) return false;
      position = std::fmod(position, clipEnd);
    }
    double after = 0;
    const int64_t run = runOfAdditions(position, step, left, clipEnd, after);
    if (run > 1) {
      position = after;
      left -= run;
    } else {
      position += step;
      --left;
    }
  }
  return loop || position < clipEnd;
}

}  // namespace engine::audio
