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
// the frame's sequence phase of a later frame, in the order the sequences were started. Coroutine
// lambdas must not capture: pass what they need as parameters (parameters are copied into the
// coroutine frame, captures are not).
//
// Costs: coroutine frames come from a per-thread pool of recycled blocks, so starting a sequence
// allocates nothing once the pool has warmed up. A frame holds little beyond the routine's own
// state (the runner keeps the wait), and blocks start on cache lines, so a small routine's frame
// is one line. Timed waits (seconds of any clock, frame counts) sit in timer queues and are looked
// at only when due; a wait for another sequence is taken up when that one ends (a second waiter on
// it is asked once per frame, as WaitUntil conditions are).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_function.h"

namespace engine {

struct Clock;
class SequenceRunner;

/// Identifies a started sequence; stays valid (reading as finished) after the sequence ends.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

enum class WaitKind : uint8_t {
  None,
  NextFrame,
  Frames,
  EndOfFrame,
  GameTime,
  UnscaledTime,
  RealTime,
  Until,
  Sequence
};

/// Recycles coroutine frames by size class (64-byte steps up to 2 KiB, blocks on 64-byte
/// boundaries; larger frames go to the heap). One per thread; blocks are kept for reuse until the
/// thread ends. A class with no free block lends one from the nearest larger class that has one (it
/// goes back to that class when released), so frames of one size can outnumber their class's
/// blocks without new storage while larger blocks lie free.
class SequenceFramePool {
 public:
  static void* allocate(std::size_t size);
  static void release(void* block, std::size_t size) noexcept;
  /// Gives each pooled size class that has no free block a run of them, so that the first frame
  /// of each size started during play takes no allocation. A runner does it when it is made (32
  /// slabs of 8 KiB, once per thread: later runners find them there).
  static void warm();
  /// Free blocks of the size class of `size`: its own, not what larger classes could lend (0 past
  /// the largest pooled class).
  static std::size_t freeBlocks(std::size_t size);
  /// Slabs this thread's pool has cut (from regions of 8 MiB, one heap allocation each).
  static std::size_t slabs();
};

class Sequence {
 public:
  struct promise_type {
    SequenceRunner* runner = nullptr;
    uint32_t slot = 0;  // the runner's record of it
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    static void* operator new(std::size_t size) { return SequenceFramePool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { SequenceFramePool::release(block, size); }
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
  SmallFunction<bool()> condition;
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
  explicit SequenceRunner(const Clock& clock);
  ~SequenceRunner();
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  /// Starts `sequence` on `host` and runs its first step now. An empty sequence gives an empty handle.
  SequenceHandle start(ObjectId host, Sequence sequence);
  /// Ends the sequence; its frame is destroyed now, or right after its current step when it is running.
  void stop(SequenceHandle handle);
  void stopAllOn(ObjectId host);
  bool running(SequenceHandle handle) const;
  size_t count() const { return live_; }

  /// The frame's sequence phase: resumes every sequence whose wait is over.
  void resumeFramePhase();
  /// The end-of-frame phase: resumes sequences waiting for the end of the frame.
  void resumeEndOfFramePhase();

  const Clock& clock() const { return clock_; }

 private:
  static constexpr uint32_t kNoSlot = 0xffffffffu;
  // One started sequence, one cache line: the walk of a phase reads nothing else of a sequence
  // it does not resume. Slots are reused; a handle holds the slot index and the slot's
  // generation at the start, so a handle to an ended sequence never matches a later one.
  struct alignas(64) Slot {
    Sequence::Handle h;
    uint32_t serial = 0;      // bumped at each scheduling: queue entries with an older one are stale
    uint32_t generation = 1;  // never 0
    // The wait the sequence is in, noted by the awaiter it suspended on (an awaiter the runner
    // does not know leaves the one before).
    WaitKind waitKind = WaitKind::None;
    bool used : 1 = false;
    bool running : 1 = false;
    bool ended : 1 = false;
    // Waiting for another sequence without being asked each phase: the awaited one names it in
    // `waiter` and queues it when it ends.
    bool parked : 1 = false;
    uint32_t waiter = kNoSlot;      // the sequence parked on this one's end, if any
    uint32_t prevOnHost = kNoSlot;  // the host's live sequences, in start order
    uint32_t nextOnHost = kNoSlot;
    int64_t waitFrameSet = 0;  // frame in which the wait began
    union {
      int64_t frames;                      // Frames: frames to skip
      double deadline;                     // time waits: resume once the clock reaches it
      uint64_t sequence;                   // Sequence: the awaited sequence's handle
      const SmallFunction<bool()>* until;  // Until: the awaiter's condition (lives in the frame)
    } waitArg{0};
    uint64_t order = 0;  // start order: sequences resume in it
    ObjectId host;
  };
  static_assert(sizeof(Slot) == 64);
  // The first and last live sequence of one host, in an open-addressing table keyed by the
  // host's id (linear probing, removal by shifting back), so stopAllOn visits only the host's own
  // sequences and the table allocates only when it grows.
  struct HostList {
    uint64_t host = 0;  // 0: an empty cell (a none id hosts nothing)
    uint32_t first = kNoSlot;
    uint32_t last = kNoSlot;
  };
  // A waiting sequence in a list or queue, with its start order copied in so that putting the
  // due ones in start order reads nothing but the entries.
  struct Queued {
    uint32_t slot;
    uint32_t serial;
    uint64_t order;
  };
  struct Timer {
    double due;
    Queued item;
  };
  enum Clocks { GameClock, UnscaledClock, RealClock, FrameClock, ClockCount };

  static SequenceHandle handleOf(uint32_t index, uint32_t generation) {
    return SequenceHandle{(uint64_t(generation) << 32) | index};
  }
  Slot* slotOf(SequenceHandle handle);
  const Slot* slotOf(SequenceHandle handle) const;
  bool current(const Queued& q) const;
  bool ready(const Slot& s) const;
  void resume(uint32_t index);
  void schedule(uint32_t index);
  bool park(uint32_t index);
  void wakeWaiter(Slot& ended);
  void finish(uint32_t index);
  void freeSlot(uint32_t index);
  void linkToHost(uint32_t index);
  void unlinkFromHost(uint32_t index);
  HostList* findHost(uint64_t host);
  HostList& addHost(uint64_t host);
  void removeHost(HostList& cell);
  double clockValue(int which) const;
  // The awaitables note their waits in the slot of the sequence that suspends on them.
  friend class Sequence;
  friend struct NextFrame;
  friend struct WaitFrames;
  friend struct EndOfFrame;
  friend struct WaitSeconds;
  friend struct WaitUnscaledSeconds;
  friend struct WaitRealtimeSeconds;
  friend struct WaitUntil;
  friend struct WaitForSequence;
  Slot& beginWait(Sequence::Handle h, WaitKind kind);
  void collectDue();
  static void sortByStart(std::vector<Queued>& list);
  static void sortNearlySorted(std::vector<Queued>& list);
  void dropStaleTimers();

  const Clock& clock_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<HostList> hosts_;  // capacity a power of two (or empty)
  size_t hostCount_ = 0;
  size_t live_ = 0;
  uint64_t nextOrder_ = 1;
  // The untimed waits (NextFrame, unknown awaiters, WaitUntil, unparked waits for a sequence):
  // asked once per phase. They are kept in two lists by start order: sequences started before the last phase
  // began (`earlier_`: rescheduled by that phase's walk, which goes in start order, so they come
  // in order) and those started since (`later_`: in start order but for nested starts), so that
  // putting the candidates in start order is a merge, not a sort. Each list or queue holds
  // (slot, serial) pairs; an entry is stale once its slot was rescheduled or freed, and is
  // skipped when met.
  std::vector<Queued> earlier_;
  std::vector<Queued> later_;
  bool earlierSorted_ = true;  // false once an entry came in out of start order
  bool laterSorted_ = true;
  uint64_t phaseBoundary_ = 1;  // the first start order given out since the last phase began
  std::vector<Queued> endOfFrame_;         // EndOfFrame
  std::vector<Timer> timers_[ClockCount];  // min-heaps by due time, then start order
  size_t staleTimers_ = 0;                 // timer entries of sequences that ended early
  std::vector<Queued> walkEarlier_;        // scratch: the phase's candidates, from earlier_
  std::vector<Queued> walkLater_;          // scratch: the phase's candidates, from later_
  std::vector<Queued> dueTimers_;          // scratch: the timed candidates of the phase
  std::vector<Queued> endPhase_;           // scratch: the candidates of the end-of-frame phase
  // Sequences parked on another one's end are in no list while it runs. Woken, each is asked
  // where the untimed lists would have had it asked: at its turn in the walk under way when that
  // turn is still to come (`wokenWalk_`, a min-heap by start order the walk merges), else in the
  // next frame phase (`wokenNext_`).
  std::vector<Queued> wokenWalk_;
  std::vector<Queued> wokenNext_;
  size_t parked_ = 0;       // sequences parked now
  bool walking_ = false;    // the frame phase's walk is under way
  uint64_t walkOrder_ = 0;  // while walking: the start order of the candidate at its turn
};

}  // namespace engine
