// Ours: a project helper, not one of the game's given classes.
// The bag steps shared by RandomAudioScriptableObj and RandomStringScriptableObject: draws from
// the end of a shuffled copy of the authored list; each pass is the previous pass reshuffled,
// and with three or more items the item that closed one pass never opens the next.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "game/foundation/Extensions.h"

namespace hw::detail {

template <class T>
struct ShuffleBag {
  std::vector<T>& bag;
  std::vector<T>& played;
  bool& neverShuffledYet;

  /// The refill: the played list reshuffled (its last item kept from the end with 3 or more) becomes the bag.
  void refill() {
    if (played.empty()) return;
    T last = played.back();
    Extensions::Shuffle(played);
    if (played.size() >= 3 && played.back() == last) std::swap(played.front(), played.back());
    bag = played;
    played.clear();
  }

  /// The bag's item at `ix`; moved to the played list when `removeAfterSelect` and ix >= 0.
  std::optional<T> select(int ix, bool removeAfterSelect) {
    if (ix < 0 || size_t(ix) >= bag.size()) return std::nullopt;
    T item = bag[size_t(ix)];
    if (removeAfterSelect) {
      // Room for the whole pass at once: the played list then never grows item by item.
      if (played.capacity() < played.size() + bag.size()) played.reserve(played.size() + bag.size());
      bag.erase(bag.begin() + ix);
      played.push_back(item);
    }
    return item;
  }

  std::optional<T> draw(bool alwaysNew) {
    if (bag.empty() && played.empty()) return std::nullopt;
    if (neverShuffledYet) {
      neverShuffledYet = false;
      Extensions::Shuffle(bag);
    }
    if (alwaysNew) {
      if (bag.empty()) refill();
      return select(int(bag.size()) - 1, true);
    }
    if (played.size() >= 2) refill();
    if (bag.empty()) return std::nullopt;
    return select(engine::Random::shared().range(0, int(bag.size())), false);
  }
};

}  // namespace hw::detail
