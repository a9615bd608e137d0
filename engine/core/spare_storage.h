// SpareStorage: the storage of emptied lists and strings kept for reuse, so that a steady state
// that makes and frees the same kinds of objects over and over stops allocating once the spares
// have grown to what it needs. Under AddressSanitizer nothing is kept (every container gets and
// frees its own storage, so the sanitizer sees each use).
#pragma once

#include <algorithm>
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

/// Emptied containers (std::vector or std::string) kept with their storage, up to `Kept` of them.
template <class List, std::size_t Kept = 4096>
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

  /// An empty container, with the storage of the one given back last when there is one.
  List take() {
    if (spare_.empty()) return {};
    List list = std::move(spare_.back());
    spare_.pop_back();
    return list;
  }
  /// An empty container with room for `size` elements when one of the last few given back has
  /// it; else the one given back last (or a new one).
  List takeWithRoom(std::size_t size) {
    constexpr std::size_t kLooked = 16;
    for (std::size_t i = spare_.size(), looked = 0; i > 0 && looked < kLooked; --i, ++looked)
      if (spare_[i - 1].capacity() >= size) {
        List list = std::move(spare_[i - 1]);
        spare_[i - 1] = std::move(spare_.back());
        spare_.pop_back();
        return list;
      }
    return take();
  }
  /// Empties the container and keeps its storage for a later take (unless it has none beyond what
  /// an empty one has, or `Kept` are kept already: then it stays with the caller).
  void giveBack(List&& list) {
    if (!HW_KEEP_SPARE_STORAGE || list.capacity() <= List().capacity() || spare_.size() >= Kept) return;
    if (spare_.capacity() == 0) spare_.reserve(std::min<std::size_t>(Kept, 64));
    list.clear();
    spare_.push_back(std::move(list));
  }
  std::size_t size() const { return spare_.size(); }

 private:
  std::vector<List> spare_;
};

/// The spares of one kind (`Use` tells kinds of the same container type apart) of the calling
/// thread: shared by everything on the thread, so the lists of one world's freed objects serve the
/// objects of the next world. Kept until the program ends.
template <class List, class Use, std::size_t Kept = 4096>
SpareStorage<List, Kept>& threadSpares() {
  static thread_local auto* spares = new SpareStorage<List, Kept>();
  return *spares;
}

}  // namespace engine
