// InPlaceList: a short list of values in insertion order whose first N live inside the list
// itself (no heap storage); values beyond N go to a list beside. For the few entries an ability
// instance collects while it lasts (the characters in a cloud), where a list of its own would
// get heap storage with each new instance.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace hw {

template <class T, std::size_t N>
class InPlaceList {
 public:
  std::size_t size() const { return inPlace_ + more_.size(); }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return i < N ? items_[i] : more_[i - N]; }
  const T& operator[](std::size_t i) const { return i < N ? items_[i] : more_[i - N]; }

  void push_back(const T& value) {
    if (inPlace_ < N)
      items_[inPlace_++] = value;
    else
      more_.push_back(value);
  }
  bool contains(const T& value) const {
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i] == value) return true;
    return false;
  }
  /// Removes every value equal to `value`, keeping the order of the others.
  void erase(const T& value) {
    std::size_t kept = 0;
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i)
      if (!((*this)[i] == value)) {
        if (kept != i) (*this)[kept] = (*this)[i];
        ++kept;
      }
    truncate(kept);
  }
  void clear() { truncate(0); }

  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < size(); ++i) f((*this)[i]);
  }

 private:
  void truncate(std::size_t n) {
    if (n <= N) {
      more_.clear();
      for (std::size_t i = n; i < inPlace_; ++i) items_[i] = T{};
      inPlace_ = n;
    } else {
      more_.resize(n - N);
    }
  }

  std::array<T, N> items_{};
  std::size_t inPlace_ = 0;
  std::vector<T> more_;
};

}  // namespace hw
