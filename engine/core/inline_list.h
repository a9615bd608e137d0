// InlineList: a short list whose first N elements sit inside it, for per-object lists of values
// that are not trivially copyable (shared pointers, names) and nearly always number one or two (a
// renderer's material slots), so making, filling and copying such a list allocates nothing. Past N
// the elements move to heap storage, which the list keeps (cleared or shrunk, it stays there until
// the list goes). Lists of trivially copyable values use engine::SmallVector (small_vector.h).
//
// Elements are kept as default-constructed values where the list has none, so an element type
// must be cheap to default-construct and hold nothing when it is (std::shared_ptr, a std::string).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace engine {

template <class T, std::size_t N>
class InlineList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineList() = default;
  InlineList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  InlineList(const InlineList& other) { assign(other.begin(), other.end()); }
  InlineList(InlineList&& other) noexcept { takeFrom(other); }
  InlineList& operator=(const InlineList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      clear();
      heap_ = std::vector<T>();
      onHeap_ = false;
      takeFrom(other);
    }
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// Elements held without allocating.
  std::size_t capacity() const { return onHeap() ? heap_.capacity() : N; }
  T* data() { return onHeap() ? heap_.data() : inline_.data(); }
  const T* data() const { return onHeap() ? heap_.data() : inline_.data(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  std::span<T> span() { return {data(), size_}; }
  std::span<const T> span() const { return {data(), size_}; }

  void clear() {
    if (onHeap())
      heap_.clear();
    else
      std::fill(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_), T{});
    size_ = 0;
  }
  void push_back(T value) {
    if (!onHeap() && size_ == N) moveToHeap(N + 1);
    if (onHeap())
      heap_.push_back(std::move(value));
    else
      inline_[size_] = std::move(value);
    ++size_;
  }
  /// `count` elements: the first ones kept, new ones default values.
  void resize(std::size_t count) {
    if (onHeap()) {
      heap_.resize(count);
    } else if (count > N) {
      moveToHeap(count);
      heap_.resize(count);
    } else {
      for (std::size_t i = count; i < size_; ++i) inline_[i] = T{};
    }
    size_ = count;
  }
  void assign(std::size_t count, const T& value) {
    clear();
    resize(count);
    std::fill(begin(), end(), value);
  }
  /// The items of [first, last), which may be this list's own only while it holds them inline.
  template <class It>
  void assign(It first, It last) {
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    if (!onHeap() && count <= N) {
      std::array<T, N> items{};
      std::copy(first, last, items.begin());
      for (std::size_t i = 0; i < N; ++i) inline_[i] = std::move(items[i]);
    } else {
      if (!onHeap()) {
        std::fill(inline_.begin(), inline_.end(), T{});
        onHeap_ = true;
      }
      heap_.assign(first, last);
    }
    size_ = count;
  }

  friend bool operator==(const InlineList& a, const InlineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool onHeap() const { return onHeap_; }
  void moveToHeap(std::size_t room) {
    heap_.reserve(std::max(room, 2 * N));
    for (std::size_t i = 0; i < size_; ++i) heap_.push_back(std::move(inline_[i]));
    std::fill(inline_.begin(), inline_.end(), T{});
    onHeap_ = true;
  }
  void takeFrom(InlineList& other) {
    if (other.onHeap()) {
      heap_ = std::move(other.heap_);
      onHeap_ = true;
      other.heap_.clear();
      other.onHeap_ = false;
    } else {
      for (std::size_t i = 0; i < other.size_; ++i) inline_[i] = std::move(other.inline_[i]);
      std::fill(other.inline_.begin(), other.inline_.end(), T{});
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  std::array<T, N> inline_{};
  std::vector<T> heap_;  // the elements once there were more than N
  std::size_t size_ = 0;
  bool onHeap_ = false;
};

}  // namespace engine
