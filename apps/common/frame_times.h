// FrameTimes: the wall-clock cost of each frame of a run, and the slowest of them (the apps'
// --worst N). Room for every frame is taken up front when the run's length is known, so recording
// allocates nothing.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace hw {

class FrameTimes {
 public:
  explicit FrameTimes(long expectedFrames = 0) {
    if (expectedFrames > 0) costs_.reserve(static_cast<size_t>(expectedFrames));
  }
  /// Marks the start of a frame's work.
  void begin() { start_ = std::chrono::steady_clock::now(); }
  /// Records the frame that began at begin(); frames are numbered from 1 in the order recorded.
  void end() { costs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count()); }

  /// Prints the `n` slowest frames (frame number and milliseconds, slowest first) and the median.
  void printWorst(int n) const {
    if (n <= 0 || costs_.empty()) return;
    std::vector<size_t> order(costs_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const size_t shown = std::min(order.size(), static_cast<size_t>(n));
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(shown), order.end(),
                      [&](size_t a, size_t b) { return costs_[a] > costs_[b]; });
    std::vector<double> sorted = costs_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    std::printf("frame costs: median %.2f ms over %zu frames; the slowest:", sorted[sorted.size() / 2], costs_.size());
    for (size_t i = 0; i < shown; ++i) std::printf(" %zu:%.1f", order[i] + 1, costs_[order[i]]);
    std::printf(" (frame:ms)\n");
  }

 private:
  std::vector<double> costs_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace hw
