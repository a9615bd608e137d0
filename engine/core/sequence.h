// Sequences: routines that span frames, written as C++20 coroutines.
//
//   engine::Sequence Door::open() {
//     co_await engine::WaitSeconds{0.5f};        // game time
//     co_await engine::NextFrame{};
//     co_await engine::WaitUntil{[this] { return ready_; }};
//   }
//   host->startSequence(open());
//
// Rules: a sequence is hosted on a component; its first step runs inside the start call; it ends
// when it returns, when it is stopped, or when its host is destroyed or deactivated (its frame is
// destroyed then, running the destructors of its locals). Waits other than EndOfFrame resume in
// the frame's sequence phase of a later frame. Coroutine lambdas must not capture: pass what they
// need as parameters (parameters are copied into the coroutine frame, captures are not).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct Clock;
class SequenceRunner;

/// Identifies a started sequence; stays valid (reading as finished) after the sequence ends.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

enum class WaitKind : uint8_t { None, NextFrame, Frames, EndOfFrame, GameTime, UnscaledTime, RealTime, Until, Sequence };

struct WaitState {
  WaitKind kind = WaitKind::None;
  int64_t frameSet = 0;     ///< frame in which the wait began
  int64_t frames = 0;       ///< Frames: frames still to skip
  double deadline = 0;      ///< time waits: resume once the clock reaches it
  std::function<bool()> until;
  uint64_t sequence = 0;
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    SequenceRunner* runner = nullptr;
    ObjectId host;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  bool valid() const { return static_cast<bool>(h_); }

  /// Awaiting a sequence starts it on the awaiting sequence's host and waits until it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  friend class SequenceRunner;
  explicit Sequence(Handle h) : h_(h) {}
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }
  Handle h_;
};

// Awaitables -----------------------------------------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Skips `count` frames (count <= 1 behaves as NextFrame).
struct WaitFrames {
  int count = 1;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Resumes at the end of the current frame, after rendering and before destruction.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Seconds of game (scaled) time.
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Seconds of unscaled frame time.
struct WaitUnscaledSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Seconds of real time since start-up.
struct WaitRealtimeSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Until the condition holds; asked once per frame in the sequence phase.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
/// Until another sequence has ended (at once when it already has).
struct WaitForSequence {
  SequenceHandle sequence;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

/// Runs the sequences of one world.
class SequenceRunner {
 public:
  explicit SequenceRunner(const Clock& clock) : clock_(clock) {}
  ~SequenceRunner();
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  /// Starts `sequence` on `host` and runs its first step now. An empty sequence gives an empty handle.
  SequenceHandle start(ObjectId host, Sequence sequence);
  /// Ends the sequence; its frame is destroyed now, or right after its current step when it is running.
  void stop(SequenceHandle handle);
  void stopAllOn(ObjectId host);
  bool running(SequenceHandle handle) const;
  size_t count() const { return byId_.size(); }

  /// The frame's sequence phase: resumes every sequence whose wait is over.
  void resumeFramePhase();
  /// The end-of-frame phase: resumes sequences waiting for the end of the frame.
  void resumeEndOfFramePhase();

  const Clock& clock() const { return clock_; }

 private:
  struct Entry {
    uint64_t id;
    ObjectId host;
    Sequence::Handle h;
    bool running = false;
    bool ended = false;
  };
  bool ready(const Entry& e) const;
  void resume(Entry& e);
  void finish(Entry& e);
  void compact();

  const Clock& clock_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<uint64_t, Entry*> byId_;
  uint64_t nextId_ = 1;
  int depth_ = 0;  // nesting of resume calls; compaction waits for 0
};

}  // namespace engine
