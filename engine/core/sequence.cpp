#include "engine/core/sequence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "engine/core/clock.h"
#include "engine/core/huge_page_region.h"

namespace engine {
namespace {

// Frame pool: one free list per 64-byte size class. A released block starts with the link to the
// next free block of its class. Blocks are carved out of slabs of 8 KiB, each placed at an address
// that is a multiple of its size, from the slab's start (so every block starts on a cache line),
// and a block's slab (whose header, in its last bytes, names the class it was carved for) is found
// from the block's address alone. A class that has no free block takes one of the
// nearest larger class that has, and the block goes back to its own class when released: the
// free blocks of every class serve a mix of frame sizes that shifts toward one size, and a class
// takes a new slab only when no free block is large enough (one allocation for a run of blocks,
// not one per frame). Slabs are cut from regions of 8 MiB whose whole 2 MiB pages are marked for
// transparent huge pages (the frames a frame resumes, thousands of them, then span a few TLB
// entries); the regions are linked through their first bytes and freed when the thread ends.
constexpr std::size_t kPoolStep = 64;
constexpr std::size_t kPoolClasses = 32;  // blocks up to 2 KiB
constexpr std::size_t kSlabBytes = 8192;  // also the slabs' alignment
constexpr std::size_t kSlabHeader = 16;   // at the slab's end
constexpr std::size_t kSlabRegionBytes = std::size_t(8) << 20;
static_assert(kSlabRegionBytes % kSlabBytes == 0 && kHugePageBytes % kSlabBytes == 0);

struct FreeBlock {
  FreeBlock* next;
};

struct Slab {
  std::size_t sizeClass;  // the class its blocks were carved for
};
static_assert(sizeof(Slab) <= kSlabHeader && kSlabHeader % alignof(std::max_align_t) == 0);
static_assert(kPoolClasses <= 32, "the classes with free blocks are kept in one 32-bit mask");

const Slab* slabOf(const void* block) {
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kSlabBytes - 1);
  return reinterpret_cast<const Slab*>(base + kSlabBytes - kSlabHeader);
}

struct SlabRegion {
  SlabRegion* previous;
};

struct FramePoolLists {
  std::array<FreeBlock*, kPoolClasses> heads{};
  uint32_t stocked = 0;  // bit c: class c has a free block
  std::size_t slabCount = 0;
  SlabRegion* regions = nullptr;
  unsigned char* nextSlab = nullptr;  // the newest region's slabs not cut yet
  unsigned char* regionEnd = nullptr;
  FramePoolLists() = default;
  FramePoolLists(const FramePoolLists&) = delete;
  FramePoolLists& operator=(const FramePoolLists&) = delete;
  ~FramePoolLists() {
    while (SlabRegion* r = regions) {
      regions = r->previous;
      freeHugePageRegion(reinterpret_cast<char*>(r));
    }
  }
  unsigned char* newSlab() {
    if (nextSlab == regionEnd) {
      // A region starts on a huge page, so on a slab boundary: its first slab's room holds the link.
      auto* start = reinterpret_cast<unsigned char*>(allocateHugePageRegion(kSlabRegionBytes));
      regions = new (start) SlabRegion{regions};
      nextSlab = start + kSlabBytes;
      regionEnd = start + kSlabRegionBytes;
    }
    unsigned char* slab = nextSlab;
    nextSlab += kSlabBytes;
    return slab;
  }
  void push(std::size_t c, void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = heads[c];
    heads[c] = b;
    stocked |= uint32_t(1) << c;
  }
  void* pop(std::size_t c) {
    FreeBlock* b = heads[c];
    heads[c] = b->next;
    if (!heads[c]) stocked &= ~(uint32_t(1) << c);
    return b;
  }
  /// A new slab for class `c`: its blocks but the first go to the class's free list.
  void* refill(std::size_t c) {
    const std::size_t block = (c + 1) * kPoolStep;
    const std::size_t count = (kSlabBytes - kSlabHeader) / block;  // 3 or more
    unsigned char* first = newSlab();
    new (first + kSlabBytes - kSlabHeader) Slab{c};
    ++slabCount;
    for (std::size_t i = count; i-- > 1;) push(c, first + i * block);  // handed out in address order
    return first;
  }
};

FramePoolLists& framePool() {
  thread_local FramePoolLists lists;
  return lists;
}

std::size_t poolClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / kPoolStep; }

bool timerLater(const auto& x, const auto& y) {  // heap order: earliest due, then earliest started
  return x.due != y.due ? x.due > y.due : x.item.order > y.item.order;
}

bool startedEarlier(const auto& x, const auto& y) { return x.order < y.order; }

}  // namespace

// Frame pool ---------------------------------------------------------------------------------

void* SequenceFramePool::allocate(std::size_t size) {
  const std::size_t c = poolClass(size);
  if (c >= kPoolClasses) return ::operator new(size);
  FramePoolLists& pool = framePool();
  // A block of its own class, else of the nearest larger class that has one.
  if (const uint32_t fits = pool.stocked >> c) return pool.pop(c + static_cast<std::size_t>(std::countr_zero(fits)));
  return pool.refill(c);
}

void SequenceFramePool::warm() {
  FramePoolLists& pool = framePool();
  for (std::size_t c = 0; c < kPoolClasses; ++c)
    if (!pool.heads[c]) pool.push(c, pool.refill(c));
}

std::size_t SequenceFramePool::freeBlocks(std::size_t size) {
  const std::size_t c = poolClass(size);
  if (c >= kPoolClasses) return 0;
  std::size_t n = 0;
  for (const FreeBlock* b = framePool().heads[c]; b; b = b->next) ++n;
  return n;
}

std::size_t SequenceFramePool::slabs() { return framePool().slabCount; }

void SequenceFramePool::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (poolClass(size) >= kPoolClasses) {
    ::operator delete(block);
    return;
  }
  framePool().push(slabOf(block)->sizeClass, block);  // back to the class it was carved for
}

// Awaitables ---------------------------------------------------------------------------------

SequenceRunner::Slot& SequenceRunner::beginWait(Sequence::Handle h, WaitKind kind) {
  Slot& s = slots_[h.promise().slot];
  s.waitKind = kind;
  s.waitFrameSet = clock_.frameCount;
  s.waitArg.sequence = 0;
  return s;
}

void NextFrame::await_suspend(Sequence::Handle h) const { h.promise().runner->beginWait(h, WaitKind::NextFrame); }

void WaitFrames::await_suspend(Sequence::Handle h) const {
  h.promise().runner->beginWait(h, WaitKind::Frames).waitArg.frames = count < 1 ? 1 : count;
}

void EndOfFrame::await_suspend(Sequence::Handle h) const { h.promise().runner->beginWait(h, WaitKind::EndOfFrame); }

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  SequenceRunner& runner = *h.promise().runner;
  runner.beginWait(h, WaitKind::GameTime).waitArg.deadline = runner.clock().time + seconds;
}

void WaitUnscaledSeconds::await_suspend(Sequence::Handle h) const {
  SequenceRunner& runner = *h.promise().runner;
  runner.beginWait(h, WaitKind::UnscaledTime).waitArg.deadline = runner.clock().unscaledTime + seconds;
}

void WaitRealtimeSeconds::await_suspend(Sequence::Handle h) const {
  SequenceRunner& runner = *h.promise().runner;
  runner.beginWait(h, WaitKind::RealTime).waitArg.deadline = runner.clock().realtimeSinceStartup + seconds;
}

void WaitUntil::await_suspend(Sequence::Handle h) const {
  // The awaiter lives in the suspended frame until it resumes: no copy of the condition.
  h.promise().runner->beginWait(h, WaitKind::Until).waitArg.until = &condition;
}

bool WaitForSequence::await_suspend(Sequence::Handle h) const {
  SequenceRunner& runner = *h.promise().runner;
  if (!runner.running(sequence)) return false;  // ended already: go on now
  runner.beginWait(h, WaitKind::Sequence).waitArg.sequence = sequence.id;
  return true;
}

bool Sequence::await_suspend(Handle awaiting) {
  SequenceRunner* runner = awaiting.promise().runner;
  const ObjectId host = runner->slots_[awaiting.promise().slot].host;
  SequenceHandle inner = runner->start(host, std::move(*this));
  return WaitForSequence{inner}.await_suspend(awaiting);
}

// Runner -------------------------------------------------------------------------------------

SequenceRunner::SequenceRunner(const Clock& clock) : clock_(clock) {
  // Room for the waits of a busy scene from the start: the lists grow (allocate) only when more
  // sequences wait at once than that.
  constexpr size_t kRoom = 128;
  for (std::vector<Queued>* list : {&earlier_, &later_, &endOfFrame_, &walkEarlier_, &walkLater_, &dueTimers_,
                                    &endPhase_, &wokenWalk_, &wokenNext_})
    list->reserve(kRoom);
  for (auto& heap : timers_) heap.reserve(kRoom);
  slots_.reserve(kRoom);
  freeSlots_.reserve(kRoom);
  // The host table for as many hosts as a crowded scene has (it stays at most half full), so that
  // the hosts of a fight's newcomers do not double it in play.
  constexpr size_t kHostTable = 512;  // a power of two
  hosts_.resize(kHostTable);
  SequenceFramePool::warm();
}

SequenceRunner::~SequenceRunner() {
  for (Slot& s : slots_)
    if (s.h) {
      Sequence::Handle h = s.h;
      s.h = nullptr;
      h.destroy();
    }
}

SequenceRunner::Slot* SequenceRunner::slotOf(SequenceHandle handle) {
  const auto index = static_cast<uint32_t>(handle.id & 0xffffffffu);
  const auto generation = static_cast<uint32_t>(handle.id >> 32);
  if (generation == 0 || index >= slots_.size()) return nullptr;
  Slot& s = slots_[index];
  return s.used && s.generation == generation ? &s : nullptr;
}

const SequenceRunner::Slot* SequenceRunner::slotOf(SequenceHandle handle) const {
  return const_cast<SequenceRunner*>(this)->slotOf(handle);
}

SequenceHandle SequenceRunner::start(ObjectId host, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.h = h;
  s.host = host;
  s.order = nextOrder_++;
  s.used = true;
  s.running = false;
  s.ended = false;
  s.parked = false;
  s.waiter = kNoSlot;
  s.waitKind = WaitKind::None;  // a first step suspended on an awaiter the runner does not know: over
  s.waitFrameSet = 0;
  s.waitArg.sequence = 0;
  ++live_;
  linkToHost(index);
  h.promise().runner = this;
  h.promise().slot = index;
  SequenceHandle handle = handleOf(index, s.generation);
  resume(index);
  return handle;
}

bool SequenceRunner::running(SequenceHandle handle) const {
  const Slot* s = slotOf(handle);
  return s && !s->ended;
}

void SequenceRunner::stop(SequenceHandle handle) {
  const Slot* s = slotOf(handle);
  if (!s || s->ended) return;
  finish(static_cast<uint32_t>(s - slots_.data()));
}

void SequenceRunner::stopAllOn(ObjectId host) {
  if (host.isNone() || live_ == 0) return;
  // Oldest first, each time from the list's head: finish() can destroy frames whose destructors
  // stop or start sequences. Sequences started from those destructors are not stopped here.
  const uint64_t startedBefore = nextOrder_;
  while (const HostList* list = findHost(host.value())) {
    const uint32_t index = list->first;
    if (slots_[index].order >= startedBefore) break;
    finish(index);
  }
}

void SequenceRunner::finish(uint32_t index) {
  Slot& s = slots_[index];
  s.ended = true;
  --live_;
  wakeWaiter(s);
  unlinkFromHost(index);
  const WaitKind kind = s.h ? s.waitKind : WaitKind::None;
  if (kind == WaitKind::GameTime || kind == WaitKind::UnscaledTime || kind == WaitKind::RealTime ||
      kind == WaitKind::Frames)
    ++staleTimers_;
  if (!s.running) freeSlot(index);  // a running one is freed when its step returns
}

void SequenceRunner::freeSlot(uint32_t index) {
  Slot& s = slots_[index];
  Sequence::Handle h = s.h;
  s.h = nullptr;
  s.used = false;
  if (s.parked) {
    s.parked = false;
    --parked_;
  }
  ++s.serial;  // every queued entry of it is stale
  if (++s.generation == 0) s.generation = 1;
  freeSlots_.push_back(index);
  // Destroyed last: the frame's destructors may start or stop sequences (slots_ may grow).
  if (h) h.destroy();
}

// Host lists ---------------------------------------------------------------------------------

namespace {
size_t hostHash(uint64_t host) { return static_cast<size_t>((host * 0x9E3779B97F4A7C15ull) >> 20); }
}  // namespace

SequenceRunner::HostList* SequenceRunner::findHost(uint64_t host) {
  if (hosts_.empty()) return nullptr;
  const size_t mask = hosts_.size() - 1;
  for (size_t i = hostHash(host) & mask;; i = (i + 1) & mask) {
    if (hosts_[i].host == host) return &hosts_[i];
    if (hosts_[i].host == 0) return nullptr;
  }
}

SequenceRunner::HostList& SequenceRunner::addHost(uint64_t host) {
  if ((hostCount_ + 1) * 2 > hosts_.size()) {  // keep the table at most half full
    std::vector<HostList> old(std::max<size_t>(64, hosts_.size() * 2));
    old.swap(hosts_);
    const size_t mask = hosts_.size() - 1;
    for (const HostList& cell : old) {
      if (cell.host == 0) continue;
      size_t i = hostHash(cell.host) & mask;
      while (hosts_[i].host != 0) i = (i + 1) & mask;
      hosts_[i] = cell;
    }
  }
  const size_t mask = hosts_.size() - 1;
  size_t i = hostHash(host) & mask;
  while (hosts_[i].host != 0) i = (i + 1) & mask;
  ++hostCount_;
  hosts_[i] = HostList{host, kNoSlot, kNoSlot};
  return hosts_[i];
}

void SequenceRunner::removeHost(HostList& cell) {
  // Shift later cells of the same probe run back into the gap, so lookups never meet a hole
  // before the cell they look for.
  const size_t mask = hosts_.size() - 1;
  size_t gap = static_cast<size_t>(&cell - hosts_.data());
  for (size_t i = (gap + 1) & mask; hosts_[i].host != 0; i = (i + 1) & mask) {
    const size_t home = hostHash(hosts_[i].host) & mask;
    // Movable when its home does not lie in (gap, i] along the ring.
    const bool homeBetween = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
    if (homeBetween) continue;
    hosts_[gap] = hosts_[i];
    gap = i;
  }
  hosts_[gap] = HostList{};
  --hostCount_;
}

void SequenceRunner::linkToHost(uint32_t index) {
  Slot& s = slots_[index];
  s.prevOnHost = s.nextOnHost = kNoSlot;
  if (s.host.isNone()) return;
  HostList* list = findHost(s.host.value());
  if (!list) list = &addHost(s.host.value());
  if (list->last == kNoSlot) {
    list->first = list->last = index;
  } else {
    slots_[list->last].nextOnHost = index;
    s.prevOnHost = list->last;
    list->last = index;
  }
}

void SequenceRunner::unlinkFromHost(uint32_t index) {
  Slot& s = slots_[index];
  if (s.host.isNone()) return;
  HostList* list = findHost(s.host.value());
  if (!list) return;
  if (s.prevOnHost != kNoSlot)
    slots_[s.prevOnHost].nextOnHost = s.nextOnHost;
  else if (list->first == index)
    list->first = s.nextOnHost;
  else
    return;  // not on the list (already unlinked)
  if (s.nextOnHost != kNoSlot)
    slots_[s.nextOnHost].prevOnHost = s.prevOnHost;
  else
    list->last = s.prevOnHost;
  s.prevOnHost = s.nextOnHost = kNoSlot;
  if (list->first == kNoSlot) removeHost(*list);
}

double SequenceRunner::clockValue(int which) const {
  switch (which) {
    case GameClock:
      return clock_.time;
    case UnscaledClock:
      return clock_.unscaledTime;
    case RealClock:
      return clock_.realtimeSinceStartup;
    default:
      return static_cast<double>(clock_.frameCount);
  }
}

bool SequenceRunner::current(const Queued& q) const {
  const Slot& s = slots_[q.slot];
  return s.used && !s.ended && !s.running && s.serial == q.serial && s.h;
}

bool SequenceRunner::ready(const Slot& s) const {
  if (s.waitKind == WaitKind::EndOfFrame) return false;
  if (clock_.frameCount <= s.waitFrameSet) return false;
  switch (s.waitKind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Frames:
      return clock_.frameCount - s.waitFrameSet >= s.waitArg.frames;
    case WaitKind::GameTime:
      return clock_.time >= s.waitArg.deadline;
    case WaitKind::UnscaledTime:
      return clock_.unscaledTime >= s.waitArg.deadline;
    case WaitKind::RealTime:
      return clock_.realtimeSinceStartup >= s.waitArg.deadline;
    case WaitKind::Until: {
      const SmallFunction<bool()>* until = s.waitArg.until;
      return !until || !*until || (*until)();
    }
    case WaitKind::Sequence:
      return !running(SequenceHandle{s.waitArg.sequence});
    case WaitKind::EndOfFrame:
      return false;
  }
  return false;
}

void SequenceRunner::schedule(uint32_t index) {
  Slot& s = slots_[index];
  const Queued q{index, ++s.serial, s.order};
  auto timer = [&](int which, double due) {
    timers_[which].push_back({due, q});
    std::push_heap(timers_[which].begin(), timers_[which].end(),
                   [](const Timer& x, const Timer& y) { return timerLater(x, y); });
  };
  switch (s.waitKind) {
    case WaitKind::Frames:
      timer(FrameClock, static_cast<double>(s.waitFrameSet + s.waitArg.frames));
      break;
    case WaitKind::GameTime:
      timer(GameClock, s.waitArg.deadline);
      break;
    case WaitKind::UnscaledTime:
      timer(UnscaledClock, s.waitArg.deadline);
      break;
    case WaitKind::RealTime:
      timer(RealClock, s.waitArg.deadline);
      break;
    case WaitKind::EndOfFrame:
      endOfFrame_.push_back(q);
      break;
    case WaitKind::Sequence:
      if (park(index)) break;
      [[fallthrough]];
    case WaitKind::Until:
    case WaitKind::None:
    case WaitKind::NextFrame: {
      const bool earlier = q.order < phaseBoundary_;
      std::vector<Queued>& list = earlier ? earlier_ : later_;
      if (!list.empty() && q.order < list.back().order) (earlier ? earlierSorted_ : laterSorted_) = false;
      list.push_back(q);
      break;
    }
  }
}

namespace {
bool startedLater(const auto& x, const auto& y) { return x.order > y.order; }  // min-heap by start
}  // namespace

bool SequenceRunner::park(uint32_t index) {
  // The awaited sequence holds one parked waiter; a second one is asked each phase. When the
  // awaited one is not running (a wait kind left over by an awaiter the runner does not know),
  // the next phase asks and finds the wait over.
  const uint64_t awaitedId = slots_[index].waitArg.sequence;
  Slot* awaited = slotOf(SequenceHandle{awaitedId});
  if (!awaited || awaited->ended) return false;
  if (awaited->waiter != kNoSlot) {
    const Slot& other = slots_[awaited->waiter];
    if (other.parked && other.waitArg.sequence == awaitedId) return false;
  }
  awaited->waiter = index;
  slots_[index].parked = true;
  ++parked_;
  return true;
}

void SequenceRunner::wakeWaiter(Slot& ended) {
  // Called the moment `ended` ends: its parked waiter is queued to be asked at its turn in the
  // walk under way when that turn is still to come and its wait began before this frame (as the
  // walk would have found it there), else in the next frame phase.
  const uint32_t index = ended.waiter;
  if (index == kNoSlot) return;
  ended.waiter = kNoSlot;
  Slot& w = slots_[index];
  const uint64_t endedId = handleOf(static_cast<uint32_t>(&ended - slots_.data()), ended.generation).id;
  if (!w.parked || w.waitArg.sequence != endedId) return;  // no longer parked on it
  w.parked = false;
  --parked_;
  const Queued q{index, w.serial, w.order};
  if (walking_ && q.order > walkOrder_ && w.waitFrameSet < clock_.frameCount) {
    wokenWalk_.push_back(q);
    std::push_heap(wokenWalk_.begin(), wokenWalk_.end(),
                   [](const Queued& x, const Queued& y) { return startedLater(x, y); });
  } else {
    wokenNext_.push_back(q);
  }
}

void SequenceRunner::resume(uint32_t index) {
  slots_[index].running = true;
  Sequence::Handle h = slots_[index].h;
  h.resume();  // may start sequences: slots_ may reallocate, so index again afterwards
  Slot& s = slots_[index];
  s.running = false;
  if (!s.ended && s.h.done()) {
    s.ended = true;
    --live_;
    wakeWaiter(s);
    unlinkFromHost(index);
  }
  if (s.ended)
    freeSlot(index);
  else
    schedule(index);
}

void SequenceRunner::sortByStart(std::vector<Queued>& list) {
  if (!std::is_sorted(list.begin(), list.end(), [](const Queued& x, const Queued& y) { return startedEarlier(x, y); }))
    std::sort(list.begin(), list.end(), [](const Queued& x, const Queued& y) { return startedEarlier(x, y); });
}

void SequenceRunner::sortNearlySorted(std::vector<Queued>& list) {
  // Out of order only where a sequence started another one inside its step (the inner one is
  // queued first): an insertion sort moves each such entry a step or two. Should the moves pile
  // up, the rest is left to a full sort.
  const size_t n = list.size();
  size_t moves = 0;
  const size_t limit = 8 * n + 64;
  for (size_t i = 1; i < n; ++i) {
    const Queued x = list[i];
    size_t j = i;
    while (j > 0 && x.order < list[j - 1].order) {
      list[j] = list[j - 1];
      --j;
      if (++moves > limit) break;
    }
    list[j] = x;
    if (moves > limit) {
      sortByStart(list);
      return;
    }
  }
}

void SequenceRunner::collectDue() {
  // Room for every waiting sequence at once in each list and queue: which of them come due
  // together, and which kind of wait each goes on to, change from frame to frame, and no list or
  // queue may grow when a new mix happens to be the largest yet for it (a crowd that waited for
  // frames turning to timers). They grow only when more sequences wait than ever before (they
  // were started, not a steady frame).
  size_t waiting = earlier_.size() + later_.size() + endOfFrame_.size() + wokenNext_.size() + parked_;
  for (const auto& heap : timers_) waiting += heap.size();
  auto roomFor = [waiting](auto& list) {
    if (waiting > list.capacity()) list.reserve(std::max(waiting, list.capacity() * 2));
  };
  for (std::vector<Queued>* list :
       {&earlier_, &later_, &walkEarlier_, &walkLater_, &dueTimers_, &endOfFrame_, &endPhase_, &wokenWalk_,
        &wokenNext_})
    roomFor(*list);
  for (auto& heap : timers_) roomFor(heap);
  dueTimers_.clear();
  for (int which = 0; which < ClockCount; ++which) {
    std::vector<Timer>& heap = timers_[which];
    const double now = clockValue(which);
    while (!heap.empty() && heap.front().due <= now) {
      std::pop_heap(heap.begin(), heap.end(), [](const Timer& x, const Timer& y) { return timerLater(x, y); });
      if (current(heap.back().item))
        dueTimers_.push_back(heap.back().item);
      else if (staleTimers_ > 0)
        --staleTimers_;
      heap.pop_back();
    }
  }
  // Each list in start order; the walk merges them. The untimed lists are taken whole (the walk
  // queues into the emptied ones).
  sortByStart(dueTimers_);
  if (!earlierSorted_) sortByStart(earlier_);
  if (!laterSorted_) sortNearlySorted(later_);
  walkEarlier_.clear();
  walkLater_.clear();
  walkEarlier_.swap(earlier_);
  walkLater_.swap(later_);
  earlierSorted_ = laterSorted_ = true;
  wokenWalk_.clear();
  wokenWalk_.swap(wokenNext_);
  std::make_heap(wokenWalk_.begin(), wokenWalk_.end(),
                 [](const Queued& x, const Queued& y) { return startedLater(x, y); });
}

void SequenceRunner::dropStaleTimers() {
  // Sequences stopped during long timed waits leave their entries behind; sweep them out once
  // they outnumber the live ones, so the queues stay as large as the waits they hold.
  size_t total = 0;
  for (const auto& heap : timers_) total += heap.size();
  if (staleTimers_ < 64 || staleTimers_ * 2 < total) return;
  for (auto& heap : timers_) {
    std::erase_if(heap, [this](const Timer& t) { return !current(t.item); });
    std::make_heap(heap.begin(), heap.end(), [](const Timer& x, const Timer& y) { return timerLater(x, y); });
  }
  staleTimers_ = 0;
}

void SequenceRunner::resumeFramePhase() {
  // The candidates: every sequence whose wait may have ended. Each is asked again in start order
  // at its turn, as an earlier one may have ended it, or ended the sequence it waits for.
  dropStaleTimers();
  collectDue();
  // Sequences started or rescheduled while this walks go to the queues, not to the walk: they wait
  // for a later phase, as their waits began in this frame. Those started from now on queue as later.
  phaseBoundary_ = nextOrder_;
  constexpr uint64_t kNone = ~uint64_t(0);
  const size_t ne = walkEarlier_.size(), nl = walkLater_.size(), nt = dueTimers_.size();
  size_t e = 0, l = 0, t = 0;
  walking_ = true;
  for (;;) {
    // The earliest started of the four lists' heads (start orders are unique to a sequence).
    const uint64_t oe = e < ne ? walkEarlier_[e].order : kNone;
    const uint64_t ol = l < nl ? walkLater_[l].order : kNone;
    const uint64_t ot = t < nt ? dueTimers_[t].order : kNone;
    const uint64_t ow = wokenWalk_.empty() ? kNone : wokenWalk_.front().order;
    const uint64_t first = std::min(std::min(oe, ol), std::min(ot, ow));
    if (first == kNone) break;  // all four done
    Queued q;
    if (oe == first) {
      q = walkEarlier_[e++];
    } else if (ol == first) {
      q = walkLater_[l++];
    } else if (ot == first) {
      q = dueTimers_[t++];
    } else {
      std::pop_heap(wokenWalk_.begin(), wokenWalk_.end(),
                    [](const Queued& x, const Queued& y) { return startedLater(x, y); });
      q = wokenWalk_.back();
      wokenWalk_.pop_back();
    }
    if (!current(q)) continue;  // stale, stopped, or ended by an earlier one in this phase
    walkOrder_ = q.order;  // a step or a condition asked now may end sequences others wait for
    if (ready(slots_[q.slot]))
      resume(q.slot);
    else
      schedule(q.slot);
  }
  walking_ = false;
  walkEarlier_.clear();
  walkLater_.clear();
  dueTimers_.clear();
}

void SequenceRunner::resumeEndOfFramePhase() {
  std::vector<Queued>& due = endPhase_;
  due.clear();
  due.swap(endOfFrame_);
  sortByStart(due);
  for (size_t i = 0; i < due.size(); ++i)
    if (current(due[i])) resume(due[i].slot);
  due.clear();
}

}  // namespace engine
