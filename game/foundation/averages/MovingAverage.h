// MovingAverage: the average of the last N values, a ring buffer with a running sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw {

class MovingAverage {
 public:
  /// Tracks `numVals_toTrack` values (at least 1; smaller counts are raised to 1 with a log line).
  explicit MovingAverage(int32_t numVals_toTrack);

  void addVal(float val);
  /// The value added last (0 before any).
  float GetNewestVal() const;
  /// The value in the slot the next value replaces.
  float GetOldestVal() const { return _vals[static_cast<size_t>(_oldestVal_ix)]; }
  /// Sum / N: slots not written yet count as 0.
  float getMovingAvg() const { return static_cast<float>(_currSum * _oneOverValsSize); }
  /// Until the buffer has wrapped once, the mean of the values written so far (0 before any).
  float getMovingAvg_noBuildup() const;
  int32_t vals_size() const { return _vals_size; }

 private:
  std::vector<float> _vals;
  int32_t _vals_size = 1;
  float _oneOverValsSize = 1;
  double _currSum = 0;
  int32_t _numFilled = 0;
  bool _isFirstPass = true;
  int32_t _oldestVal_ix = 0;
};

}  // namespace hw
