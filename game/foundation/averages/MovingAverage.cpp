/*
 * Keeps the last N values in a ring with a running sum, so adding a value or averaging never loops
 * over them.
 */
#include "game/foundation/averages/MovingAverage.h"

#include <string>

#include "engine/core/log.h"

namespace hw {

MovingAverage::MovingAverage(int32_t numVals_toTrack) {
  if (numVals_toTrack < 1) {
    engine::log::error("MovingAverage asked to track " + std::to_string(numVals_toTrack) + " values: tracking 1");
    numVals_toTrack = 1;
  }
  _vals_size = numVals_toTrack;
  _oneOverValsSize = 1.0f / static_cast<float>(numVals_toTrack);
  _vals.assign(static_cast<size_t>(numVals_toTrack), 0.0f);
}

void MovingAverage::addVal(float val) {
  if (_numFilled < _vals_size) {
    _vals[static_cast<size_t>(_numFilled)] = val;
    _currSum += val;
    ++_numFilled;
    return;
  }
  float& slot = _vals[static_cast<size_t>(_oldestVal_ix)];
  // With size 3 holding 1, 2, 3, adding 4 replaces the 1 and moves the sum from 6 to 9.
  _currSum += static_cast<double>(val) - slot;
  slot = val;
  ++_oldestVal_ix;
  if (_oldestVal_ix == _vals_size) {
    _oldestVal_ix = 0;
    _isFirstPass = false;
  }
}

float MovingAverage::GetNewestVal() const {
  if (_numFilled < _vals_size) return _numFilled == 0 ? 0.0f : _vals[static_cast<size_t>(_numFilled - 1)];
  // The newest value sits just before the oldest; adding the size first keeps index 0 from going
  // negative: (0 + 3 - 1) % 3 = 2.
  return _vals[static_cast<size_t>((_oldestVal_ix + _vals_size - 1) % _vals_size)];
}

float MovingAverage::getMovingAvg_noBuildup() const {
  if (!_isFirstPass) return getMovingAvg();
  if (_numFilled == 0) return 0;
  // Divides by the values present, so 4 and 6 in a size of 10 average 5.
  return static_cast<float>(_currSum / _numFilled);
}

}  // namespace hw
