// SpareStorage: the storage of emptied lists and strings kept for reuse, so that a steady state
// that makes and frees the same kinds of objects over and over stops allocating once the spares
// have grown to what it needs. Under AddressSanitizer nothing is kept (every container gets and
// frees its own storage, so the sanitizer sees each use).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <cstddef>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HW_KEEP_SPARE_STORAGE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_KEEP_SPARE_STORAGE 0
#endif
#endif
#ifndef HW_KEEP_SPARE_STORAGE
#define HW_KEEP_SPARE_STORAGE 1
#endif

namespace engine {

/// Emptied containers (std::vector or std::string) kept with their storage, up to `Kept` of them
/// (far more than a world's busiest moment gives back at once: a crowd of 10,000 fighting monsters
/// frees a few thousand effects' lists of one kind at a time; the bound only stops a runaway).
/// They are kept by room (capacities from 2^k up to 2^(k+1) together, the last given back first),
/// so a request for room finds a fitting one among all kept, whatever was given back since.
template <class List, std::size_t Kept = 65536>
class SpareStorage {
 public:
  /// One container on loan, empty at the start, given back at the end of the scope: for walks
  /// that copy a list before running steps that may change it (and may come back for a list of
  /// their own).
  class Lease {
   public:
    explicit Lease(SpareStorage& from) : from_(from), list_(from.take()) {}
    ~Lease() { from_.giveBack(std::move(list_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    List& operator*() { return list_; }
    List* operator->() { return &list_; }

   private:
    SpareStorage& from_;
    List list_;
  };

  SpareStorage() { std::fill(std::begin(heads_), std::end(heads_), kNone); }

  /// An empty container, with the roomiest storage kept when there is some.
  List take() {
    if (filled_ == 0) return {};
    return takeFrom(static_cast<unsigned>(std::bit_width(filled_) - 1));
  }
  /// An empty container with room for `size` elements when any kept one has it, the least roomy
  /// such (a new, empty one otherwise).
  List takeWithRoom(std::size_t size) {
    if (size == 0) return take();
    const unsigned first = roomClass(size);
    // The class of `size` holds lists both smaller and larger than it: look at a few.
    constexpr int kLooked = 8;
    uint32_t before = kNone;
    int looked = 0;
    for (uint32_t at = heads_[first]; at != kNone && looked < kLooked; before = at, at = slots_[at].next, ++looked)
      if (slots_[at].list.capacity() >= size) return unlink(first, before, at);
    // Every list of a roomier class fits.
    const uint64_t roomier = first + 1 < kClasses ? filled_ & ~((uint64_t(2) << first) - 1) : 0;
    if (roomier == 0) return {};
    return takeFrom(static_cast<unsigned>(std::countr_zero(roomier)));
  }
  /// Empties the container and keeps its storage for a later take (unless it has none beyond what
  /// an empty one has, or `Kept` are kept already: then it stays with the caller).
  void giveBack(List&& list) {
    if (!HW_KEEP_SPARE_STORAGE || list.capacity() <= List().capacity() || size_ >= Kept) return;
    list.clear();
    uint32_t at = vacant_;
    if (at != kNone) {
      vacant_ = slots_[at].next;
      slots_[at].list = std::move(list);
    } else {
      if (slots_.capacity() == 0) slots_.reserve(std::min<std::size_t>(Kept, 64));
      at = static_cast<uint32_t>(slots_.size());
      slots_.push_back({std::move(list), kNone});
    }
    const unsigned c = roomClass(slots_[at].list.capacity());
    slots_[at].next = heads_[c];
    heads_[c] = at;
    filled_ |= uint64_t(1) << c;
    ++size_;
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr uint32_t kNone = 0xffffffffu;
  static constexpr unsigned kClasses = 64;
  static unsigned roomClass(std::size_t capacity) { return static_cast<unsigned>(std::bit_width(capacity) - 1); }

  List takeFrom(unsigned c) { return unlink(c, kNone, heads_[c]); }
  List unlink(unsigned c, uint32_t before, uint32_t at) {
    Slot& s = slots_[at];
    (before == kNone ? heads_[c] : slots_[before].next) = s.next;
    if (heads_[c] == kNone) filled_ &= ~(uint64_t(1) << c);
    List list = std::exchange(s.list, List());
    s.next = vacant_;
    vacant_ = at;
    --size_;
    return list;
  }

  struct Slot {
    List list;
    uint32_t next;  // the next kept list of the same class, or the next vacant slot
  };
  std::vector<Slot> slots_;  // never shrinks: a slot given up is reused by the next list kept
  uint32_t heads_[kClasses];
  uint32_t vacant_ = kNone;
  uint64_t filled_ = 0;  // bit c: some list of class c is kept
  std::size_t size_ = 0;
};

/// The spares of one kind (`Use` tells kinds of the same container type apart) of the calling
/// thread: shared by everything on the thread, so the lists of one world's freed objects serve the
/// objects of the next world. Kept until the program ends.
template <class List, class Use, std::size_t Kept = 65536>
SpareStorage<List, Kept>& threadSpares() {
  static thread_local auto* spares = new SpareStorage<List, Kept>();
  return *spares;
}

}  // namespace engine
