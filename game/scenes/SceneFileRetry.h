// SceneFileRetry: late-phase retries for a class-wide scene file whose write failed or whose file
// could not be read. The scene files are written at once inside the step that changes them; when
// that write fails the change must still reach the disk, as the player holders' changes do.
// Phase: main thread; the retry step joins Core's late group while something is pending.
#pragma once

#include "game/foundation/Core.h"

namespace hw {

class SceneFileRetry {
 public:
  static constexpr int kRetryFrames = 60;

  /// `retry` runs in a late phase kRetryFrames after each schedule(); it calls schedule() again
  /// while something is still pending and cancel() when nothing is.
  explicit SceneFileRetry(void (*retry)()) : retry_(retry) {}
  SceneFileRetry(const SceneFileRetry&) = delete;
  SceneFileRetry& operator=(const SceneFileRetry&) = delete;

  void schedule() {
    countdown_ = kRetryFrames;
    if (registered_) return;
    if (callback_.empty()) callback_ = Callback0::lambda(nullptr, [this] { step(); });
    Core::register_forLateUpdate(callback_);
    registered_ = true;
  }
  void cancel() {
    if (!registered_) return;
    Core::unregister_LateUpdate(callback_);
    registered_ = false;
  }
  bool scheduled() const { return registered_; }

 private:
  void step() {
    if (--countdown_ > 0) return;
    retry_();
  }

  void (*retry_)();
  Callback0 callback_;
  int countdown_ = 0;
  bool registered_ = false;
};

}  // namespace hw
