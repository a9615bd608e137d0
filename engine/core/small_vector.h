// SmallVector<T, N>: a contiguous list whose first N elements live inside the object itself, so a
// list that usually holds a few values never touches the heap; past N it moves to heap storage
// (growing by doubling, like std::vector) and keeps that storage until it is destroyed.
// For trivially copyable values (pointers, handles, ids, plain structs): elements are moved with
// memcpy, and erasing or clearing runs no destructors.
// `Blocks` says where the heap storage comes from: the plain heap by default; lists that come and
// go with scene objects take theirs from the object memory (ObjectMemoryBlocks, game_object.h).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace engine {

/// SmallVector storage from the plain heap.
struct HeapBlocks {
  static void* allocate(std::size_t bytes) { return ::operator new(bytes); }
  static void deallocate(void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__cpp_sized_deallocation)  // GCC has it on; clang 14 only with -fsized-deallocation
    ::operator delete(block, bytes);
#else
    ::operator delete(block);
#endif
  }
};

template <class T, std::size_t N, class Blocks = HeapBlocks>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds trivially copyable values");
  static_assert(N > 0, "an in-place capacity of at least one");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "heap storage from the plain operator new");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() = default;
  SmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  SmallVector(const SmallVector& other) { assign(other.begin(), other.end()); }
  SmallVector(SmallVector&& other) noexcept { takeFrom(other); }
  ~SmallVector() { release(); }

  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      release();
      takeFrom(other);
    }
    return *this;
  }

  template <class It>
  void assign(It first, It last) {
    clear();
    reserve(static_cast<size_type>(last - first));
    for (; first != last; ++first) data_[size_++] = *first;
  }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_type capacity() const { return capacity_; }
  /// True while the elements are inside the object (no heap storage held).
  bool inPlace() const { return data_ == inPlaceData(); }
  static constexpr size_type inPlaceCapacity() { return N; }

  T* data() { return data_; }
  const T* data() const { return data_; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  T& operator[](size_type i) {
    assert(i < size_);
    return data_[i];
  }
  const T& operator[](size_type i) const {
    assert(i < size_);
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  operator std::span<T>() { return {data_, size_}; }
  operator std::span<const T>() const { return {data_, size_}; }

  void reserve(size_type wanted) {
    if (wanted > capacity_) regrow(wanted);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // `value` may live in the storage about to move
      regrow(capacity_ * 2);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  template <class... A>
  T& emplace_back(A&&... args) {
    push_back(T{std::forward<A>(args)...});
    return back();
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }
  void clear() { size_ = 0; }
  /// New elements are value-initialised.
  void resize(size_type n) { resize(n, T{}); }
  void resize(size_type n, const T& value) {
    reserve(n);
    for (size_type i = size_; i < n; ++i) data_[i] = value;
    size_ = n;
  }

  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T* f = data_ + (first - data_);
    const size_type count = static_cast<size_type>(last - first);
    const size_type tail = static_cast<size_type>(end() - (f + count));
    if (count > 0 && tail > 0) std::memmove(static_cast<void*>(f), f + count, tail * sizeof(T));
    size_ -= count;
    return f;
  }
  iterator insert(const_iterator at, const T& value) {
    const size_type index = static_cast<size_type>(at - data_);
    assert(index <= size_);
    const T copy = value;
    if (size_ == capacity_) regrow(capacity_ * 2);
    T* slot = data_ + index;
    std::memmove(static_cast<void*>(slot + 1), slot, (size_ - index) * sizeof(T));
    *slot = copy;
    ++size_;
    return slot;
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    if (a.size_ != b.size_) return false;
    for (size_type i = 0; i < a.size_; ++i)
      if (!(a.data_[i] == b.data_[i])) return false;
    return true;
  }

 private:
  T* inPlaceData() { return std::launder(reinterpret_cast<T*>(inPlace_)); }
  const T* inPlaceData() const { return std::launder(reinterpret_cast<const T*>(inPlace_)); }

  void regrow(size_type wanted) {
    auto* grown = static_cast<T*>(Blocks::allocate(wanted * sizeof(T)));
    if (size_ > 0) std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
    release();
    data_ = grown;
    capacity_ = wanted;
  }
  void release() {
    if (!inPlace()) Blocks::deallocate(data_, capacity_ * sizeof(T));
    data_ = inPlaceData();
    capacity_ = N;
  }
  void takeFrom(SmallVector& other) {
    if (other.inPlace()) {
      std::memcpy(static_cast<void*>(inPlaceData()), other.data_, other.size_ * sizeof(T));
      data_ = inPlaceData();
      capacity_ = N;
    } else {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.inPlaceData();
      other.capacity_ = N;
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  T* data_ = inPlaceData();
  size_type size_ = 0;
  size_type capacity_ = N;
  alignas(T) unsigned char inPlace_[N * sizeof(T)];
};

}  // namespace engine
