// ObjectIdSmallSet: a set of object ids for the few an ability keeps (its trashcan of targets it
// has finished with). The first kInline ids are held in place, so a usual ability allocates
// nothing for it; more go to a list that keeps its storage when cleared. Lookups walk the ids
// (a handful, next to each other), insertion order is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace hw {

class ObjectIdSmallSet {
 public:
  static constexpr std::size_t kInline = 8;

  /// Adds the id when it is not held yet; true when it was added.
  bool insert(engine::ObjectId id) {
    if (contains(id)) return false;
    if (_size < kInline)
      _inline[_size] = id;
    else
      _more.push_back(id);
    ++_size;
    return true;
  }
  bool contains(engine::ObjectId id) const {
    const std::size_t inPlace = _size < kInline ? _size : kInline;
    for (std::size_t i = 0; i < inPlace; ++i)
      if (_inline[i].value() == id.value()) return true;
    for (engine::ObjectId m : _more)
      if (m.value() == id.value()) return true;
    return false;
  }
  /// 1 when the id is held, 0 otherwise.
  std::size_t count(engine::ObjectId id) const { return contains(id) ? 1 : 0; }
  /// Removes the id; the number removed (0 or 1).
  std::size_t erase(engine::ObjectId id);
  bool empty() const { return _size == 0; }
  std::size_t size() const { return _size; }
  void clear() {
    _size = 0;
    _more.clear();
  }

 private:
  std::array<engine::ObjectId, kInline> _inline{};
  std::vector<engine::ObjectId> _more;
  std::size_t _size = 0;
};

inline std::size_t ObjectIdSmallSet::erase(engine::ObjectId id) {
  const std::size_t inPlace = _size < kInline ? _size : kInline;
  for (std::size_t i = 0; i < inPlace; ++i)
    if (_inline[i].value() == id.value()) {
      // Close the gap, keeping the order: the later in-place ids move up, the first of the list
      // (if any) takes the last in-place slot.
      for (std::size_t k = i + 1; k < inPlace; ++k) _inline[k - 1] = _inline[k];
      if (!_more.empty()) {
        _inline[kInline - 1] = _more.front();
        _more.erase(_more.begin());
      }
      --_size;
      return 1;
    }
  for (auto it = _more.begin(); it != _more.end(); ++it)
    if (it->value() == id.value()) {
      _more.erase(it);
      --_size;
      return 1;
    }
  return 0;
}

}  // namespace hw
