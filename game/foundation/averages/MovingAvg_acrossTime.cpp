/*
 * Averages samples in two stages: UpdateMe gathers them in an open chunk, and closing that chunk
 * stores its mean with its start time. _values and _timings are index-matched, so a push, erase or
 * reset on one is repeated on the other. Times should not run backwards, because trimming scans
 * from the front and stops at the first chunk still inside the window.
 */
#include "game/foundation/averages/MovingAvg_acrossTime.h"

#include <algorithm>
#include <cmath>

namespace hw {

MovingAvg_acrossTime::MovingAvg_acrossTime(float initialAverageValue, float initialTime, float timeFrame,
                                           float recomputeEvery_Nsec)
    : _values{initialAverageValue},
      _timings{initialTime},
      _endChunkEvery_Nsec(recomputeEvery_Nsec),
      _prevRecomputeTime(initialTime),
      _timeFrame(timeFrame) {}

void MovingAvg_acrossTime::restart(float initialAverageValue, float initialTime) {
  _values.assign(1, initialAverageValue);
  _timings.assign(1, initialTime);
  nSecChunk.clear();
  _prevRecomputeTime = initialTime;
}

void MovingAvg_acrossTime::UpdateMe(float new_val, float t) {
  // With a chunk length of 1 begun at 10, a sample at 10.5 joins it and one at 11 closes it.
  if (t - _prevRecomputeTime < _endChunkEvery_Nsec) {
    nSecChunk.push_back(new_val);
    return;
  }
  // Must run before _prevRecomputeTime moves, as the mean is stamped with the old start.
  applyVals_ofPastNSec();
  nSecChunk.push_back(new_val);
  _prevRecomputeTime = t;
  cleanOldValues(t);
}

void MovingAvg_acrossTime::applyVals_ofPastNSec() {
  if (nSecChunk.empty()) return;
  const float oneOverCount = 1.0f / static_cast<float>(nSecChunk.size());
  float mean = 0;
  for (float v : nSecChunk) mean += v * oneOverCount;
  _values.push_back(mean);
  _timings.push_back(_prevRecomputeTime);
  nSecChunk.clear();
}

void MovingAvg_acrossTime::cleanOldValues(float t) {
  size_t drop = 0;
  while (_values.size() - drop >= 2 && t - _timings[drop] >= _timeFrame) ++drop;
  if (drop == 0) return;
  _values.erase(_values.begin(), _values.begin() + static_cast<std::ptrdiff_t>(drop));
  _timings.erase(_timings.begin(), _timings.begin() + static_cast<std::ptrdiff_t>(drop));
}

float MovingAvg_acrossTime::computeAvg(float t) {
  cleanOldValues(t);
  if (_values.empty()) return 0;
  const float oneOverCount = 1.0f / static_cast<float>(_values.size());
  float avg = 0;
  for (float mean : _values) {
    // The fraction is dropped and a negative (or not-a-number) mean counts as 0.
    const float whole = std::floor(std::max(0.0f, mean));
    // Means 2.9 and 3.9 give (2 + 3) / 2 = 2.5.
    avg += oneOverCount * whole;
  }
  return avg;
}

void MovingAvg_acrossTime::setTimeFrame_ofChunk(float numSec) {
  _timeFrame = std::isnan(numSec) ? 0.0f : std::clamp(numSec, 0.0f, 360.0f);
}

}  // namespace hw
