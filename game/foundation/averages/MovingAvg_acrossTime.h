// MovingAvg_acrossTime: the average of a value over a sliding window of time, kept as the means of
// short chunks (not every sample). Times are whatever clock the caller passes (seconds).
#pragma once

#include <vector>

namespace hw {

class MovingAvg_acrossTime {
 public:
  /// Starts with one chunk of mean `initialAverageValue` at `initialTime`; the open chunk is empty.
  MovingAvg_acrossTime(float initialAverageValue, float initialTime, float timeFrame, float recomputeEvery_Nsec);
  /// Starts over as the constructor starts (the window and chunk length kept), in the storage
  /// the average has.
  void restart(float initialAverageValue, float initialTime);

  /// Adds a sample at time t: into the open chunk, or, once the chunk is `recomputeEvery_Nsec`
  /// old, closes it and starts a new one with the sample (dropping chunks out of the window).
  void UpdateMe(float new_val, float t);
  /// Closes the open chunk (its mean joins the kept chunks); nothing when it is empty.
  void applyVals_ofPastNSec();
  /// Drops the oldest chunks that are at least a window old, always keeping the newest one.
  void cleanOldValues(float t);
  /// The mean over the kept chunks of each chunk mean cut to a whole non-negative number.
  float computeAvg(float t);
  /// The window, clamped to 0..360 seconds.
  void setTimeFrame_ofChunk(float numSec);

  const std::vector<float>& values() const { return _values; }
  const std::vector<float>& timings() const { return _timings; }

 private:
  std::vector<float> _values;    ///< the means of the closed chunks, oldest first
  std::vector<float> _timings;   ///< the start time of each closed chunk
  std::vector<float> nSecChunk;  ///< the samples of the open chunk
  float _endChunkEvery_Nsec = 0;
  float _prevRecomputeTime = 0;
  float _timeFrame = 60;
};

}  // namespace hw
