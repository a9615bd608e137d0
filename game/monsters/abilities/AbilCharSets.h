// Small sets of characters for the area abilities: checked handles in insertion order (the knight
// and a few villagers: a handful, held in place), and the sphere search that glues an ability onto
// what it finds without building a list on the heap.
#pragma once

#include <algorithm>
#include <cstddef>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class CharSet {
 public:
  static constexpr std::size_t kInPlace = 8;
  using List = engine::SmallVector<engine::Handle<Character>, kInPlace>;

  bool contains(const Character* c) const {
    if (!c) return false;
    const engine::ObjectId id = c->id();
    return std::any_of(list_.begin(), list_.end(), [id](const engine::Handle<Character>& h) { return h.id() == id; });
  }
  /// True when it was added.
  bool insert(Character* c) {
    if (!c || contains(c)) return false;
    list_.push_back(engine::Handle<Character>(c));
    return true;
  }
  /// True when it was held.
  bool erase(const Character* c) {
    if (!c) return false;
    const engine::ObjectId id = c->id();
    auto it = std::find_if(list_.begin(), list_.end(), [id](const engine::Handle<Character>& h) { return h.id() == id; });
    if (it == list_.end()) return false;
    list_.erase(it);
    return true;
  }
  /// Drops the characters that are gone.
  void dropGone() {
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](const engine::Handle<Character>& h) { return !h.get(); }),
                list_.end());
  }
  void clear() { list_.clear(); }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  /// The live members (gone ones skipped), in insertion order.
  template <class F>
  void forEachLive(F&& f) const {
    for (const engine::Handle<Character>& h : list_)
      if (Character* c = h.get()) f(*c);
  }
  const List& handles() const { return list_; }
  /// Replaces the members by the characters found.
  void assign(const CharacterAbility::FoundCharacters& found) {
    list_.clear();
    for (Character* c : found) list_.push_back(engine::Handle<Character>(c));
  }

 private:
  List list_;
};

/// The sphere search (dying characters skipped when `ignoreDead`) into `found`, and the ability glued
/// onto each character found with that tick interval and tick limit.
inline void sphereGlue(CharacterAbility& ability, CharacterAbility::FoundCharacters& found, glm::vec3 pos, float radius,
                       uint32_t layerMask, float interval, int32_t ticks, bool ignoreDead = true) {
  CharacterAbility::CheckCharsBySphere(found, ability.world(), pos, radius, layerMask, ignoreDead);
  for (Character* c : found) c->GlueAbility(ability, interval, ticks);
}

}  // namespace hw
