/*
 * Keeps a tree of objects consistent while they are switched on and off, moved between parents and
 * given components. The active state flows down: an object combines its own switch with its
 * parent's result, and the walk stops where the result stays the same. Physics watch bits flow up,
 * so a change can be followed down only the branches that lead to a watcher. Components are also
 * entered in a hash table from class id to position in components_. Child lists may hold objects
 * no longer alive, so look-ups by index or name check alive().
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/lookup_counts.h"

namespace engine {

#if defined(__GLIBCXX__) && UINTPTR_MAX == UINT64_MAX
// The object memory places blocks of a multiple of 64 bytes on cache lines (see the layout note).
static_assert(sizeof(GameObject) % 64 == 0, "keep GameObject a multiple of 64 bytes");
#endif

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::error("layer out of range 0..31 on " + std::string(name_) + ": " + std::to_string(layer));
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  ++world().layerChanges_;
}

// Without the first test, an object with no scene would match a null keptScene().
bool GameObject::keptAcrossLoads() const { return scene_ && scene_ == world().keptScene(); }

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActiveInHierarchy();
}

// The climb stops at the first ancestor already marked, because a marked object's ancestors are
// marked too. setParent keeps that rule when a branch moves.
void GameObject::watchChanges(WatchKind kind) {
  watch_ |= uint8_t(kind);
  if (kind == WatchKind::Physics)
    for (GameObject* g = parent_; g && !(g->watch_ & kPhysicsBelow); g = g->parent_) g->watch_ |= kPhysicsBelow;
}

void GameObject::tellUiWatcher() { world().tellChangeWatcher(WatchKind::Ui, *this); }

void GameObject::tellUiWatcherAbove() { world().tellChangeBelowWatcher(WatchKind::Ui, *this); }

void GameObject::tellOwnWatchers() {
  if (watch_ & uint8_t(WatchKind::Physics)) world().tellChangeWatcher(WatchKind::Physics, *this);
  if (watch_ & uint8_t(WatchKind::Ui)) tellUiWatcher();
}

void GameObject::tellWatchersNow() {
  if (watch_ & kWatchSelfBits) tellOwnWatchers();
  if (!(watch_ & kPhysicsBelow)) return;
  // Only the physics watcher follows a change down (the UI watches every object it reads).
  for (GameObject* c : children_)
    if (c->watch_ & (kPhysicsBelow | uint8_t(WatchKind::Physics))) c->tellPhysicsBelow();
}

void GameObject::tellPhysicsBelow() {
  if (watch_ & uint8_t(WatchKind::Physics)) world().tellChangeWatcher(WatchKind::Physics, *this);
  if (!(watch_ & kPhysicsBelow)) return;
  for (GameObject* c : children_)
    if (c->watch_ & (kPhysicsBelow | uint8_t(WatchKind::Physics))) c->tellPhysicsBelow();
}

void GameObject::refreshActiveInHierarchy() {
  // Reads the parent's stored result, so a parent must be refreshed before its children.
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_) && alive();
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (watch_ & kWatchSelfBits) tellOwnWatchers();  // (the children below tell theirs in their turn)
  if (now) {
    world().activate(this);
  } else {
    world().deactivate(this);
  }
  SpareLists<GameObject*>::Lease kids(World::walkObjects());
  // Walks a copy, so the loop stays valid if children_ changes during the nested calls.
  kids->assign(children_.begin(), children_.end());
  for (GameObject* k : *kids)
    if (k->alive()) k->refreshActiveInHierarchy();
}

int GameObject::childCount() const {
  int n = 0;
  for (const GameObject* c : children_) n += c->alive() ? 1 : 0;
  return n;
}

// The index counts live children only: with children A, B (not alive) and C, index 1 gives C.
GameObject* GameObject::child(int index) const {
  if (index < 0) return nullptr;
  for (GameObject* c : children_) {
    if (!c->alive()) continue;
    if (index-- == 0) return c;
  }
  return nullptr;
}

int GameObject::siblingIndex() const {
  if (!alive()) return 0;
  const GameObjectList& list = parent_ ? parent_->children_ : scene_->roots_;
  int index = 0;
  for (const GameObject* g : list) {
    if (g == this) return index;
    if (g->alive()) ++index;
  }
  return 0;
}

void GameObject::setSiblingIndex(int index) {
  GameObjectList& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The object is already out of the list, so size() means the last place: with four siblings,
  // index 9 becomes 3.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  touchHierarchy();
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
  for (const GameObject* g = parent_; g; g = g->parent_)
    if (g == ancestor) return true;
  return false;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->isChildOf(this))) {
    log::error("cannot parent " + std::string(name_) + " under itself or its descendant");
    return;
  }
  // The world pose must be read before parent_ changes, since it depends on the old parent.
  glm::vec3 wp = transform_.position();
  glm::quat wr = transform_.rotation();
  glm::vec3 ws = transform_.lossyScale();

  touchHierarchy();  // the old parent chain
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (scene_) {
    auto& roots = scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
  parent_ = parent;
  if (watch_ & (kPhysicsBelow | uint8_t(WatchKind::Physics)))  // the new ancestors have one below them now
    for (GameObject* g = parent_; g && !(g->watch_ & kPhysicsBelow); g = g->parent_) g->watch_ |= kPhysicsBelow;
  Scene* newScene = parent ? parent->scene_ : world().activeScene();
  if (parent) {
    parent->children_.push_back(this);
    touchHierarchy();  // the new parent chain
  } else {
    // A detached object stays in the scene it was in (kept objects stay kept).
    if (scene_ && scene_->isLoaded()) newScene = scene_;
    newScene->roots_.push_back(this);
  }
  {
    SpareLists<GameObject*>::Lease todo(World::walkObjects());  // breadth first
    todo->push_back(this);
    // Goes by index, not iterator, because the insert below can move the list's storage.
    for (size_t next = 0; next < todo->size(); ++next) {
      GameObject* g = (*todo)[next];
      g->scene_ = newScene;
      todo->insert(todo->end(), g->children_.begin(), g->children_.end());
    }
  }

  if (keepWorldPose) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    // The local scale is the world scale divided by the parent's: 6 under a parent of 2 gives 3. A
    // parent scale near zero is replaced by 1e-8 to avoid dividing by zero.
    glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1);
    auto safe = [](float v) { return std::abs(v) < 1e-8f ? 1e-8f : v; };
    transform_.setLocalScale({ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z)});
  } else {
    transform_.markDirty();
  }
  // Comes last because it reads the new parent's state and may activate or deactivate the whole
  // branch.
  refreshActiveInHierarchy();
}

void GameObject::setName(std::string_view name) {
  name_.assign(name);
  touchHierarchy();
}

// Searches all descendants, not this object itself. A match nearer the top wins over a deeper one,
// and nothing below an object that isn't alive is searched.
GameObject* GameObject::findChild(std::string_view name) const {
  countLookup(LookupKind::ChildByName);
  SpareLists<GameObject*>::Lease todo(World::walkObjects());  // breadth first
  todo->assign(children_.begin(), children_.end());
  for (size_t next = 0; next < todo->size(); ++next) {
    GameObject* g = (*todo)[next];
    if (!g->alive()) continue;
    if (g->name_ == name) return g;
    todo->insert(todo->end(), g->children_.begin(), g->children_.end());
  }
  return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // Must be set before indexComponentAt, which reads it; a class the registry doesn't know leaves
  // it null and the component is counted as unindexed.
  raw->registeredType_ = TypeRegistry::instance().find(typeid(*raw));
  world().adopt(std::move(c));
  components_.push_back(raw);
  indexComponentAt(components_.size() - 1);
  touchHierarchy();
  world().componentAttached(raw);
}

// Enters the component under its own class and its ancestors, so a look-up by base class finds it
// too. It is all or nothing: one id too large for a slot leaves the whole component out, counted
// in unindexedComponents_.
void GameObject::indexComponentAt(size_t position) {
  const TypeInfo* type = components_[position]->registeredType_;
  if (!type || position > kMaxIndexed) {
    ++unindexedComponents_;
    return;
  }
  const std::vector<const TypeInfo*>& classes = type->ancestry();
  for (const TypeInfo* t : classes)
    if (t->id > kMaxIndexed) {
      ++unindexedComponents_;
      return;
    }
  auto listed = [this](uint32_t id) {
    // Type 0 marks a free slot and ends the probe. The table is at most half full, so a free slot
    // is always reached.
    for (size_t i = (indexHash(id) >> 8) & indexMask_;; i = (i + 1) & indexMask_) {
      if (index_[i].type == id) return true;
      if (index_[i].type == 0) return false;
    }
  };
  size_t fresh = 0;
  for (const TypeInfo* t : classes) fresh += listed(t->id) ? 0 : 1;
  // With 3 types listed and 2 fresh ones, 10 slots are needed, so a table of 8 grows to 16.
  const size_t needed = (size_t(indexedTypes_) + fresh) * 2;  // at most half full
  if (needed > size_t(indexMask_) + 1) growIndex(needed);
  const size_t mask = indexMask_;
  for (const TypeInfo* t : classes) {
    size_t i = (indexHash(t->id) >> 8) & mask;
    while (index_[i].type != 0 && index_[i].type != t->id) i = (i + 1) & mask;
    // Keeping the earlier entry makes a look-up give the first matching component, provided
    // positions are indexed in ascending order.
    if (index_[i].type == t->id) continue;  // an earlier component is the first
    index_[i] = {static_cast<uint16_t>(t->id), static_cast<uint16_t>(position)};
    ++indexedTypes_;
  }
}

// Sizes only double, so a power of two stays one, as masking with size - 1 requires.
void GameObject::growIndex(size_t needed) {
  size_t size = (size_t(indexMask_) + 1) * 2;
  while (size < needed) size *= 2;
  // The room comes from a freed object's index when one is kept.
  std::vector<IndexSlot> table = World::indexes().takeWithRoom(size);
  table.assign(size, IndexSlot{});
  const size_t mask = size - 1;
  for (size_t k = 0; k <= indexMask_; ++k) {
    const IndexSlot s = index_[k];
    if (s.type == 0) continue;
    // Each entry is placed anew, since the wider mask can change its home slot.
    size_t i = (indexHash(s.type) >> 8) & mask;
    while (table[i].type != 0) i = (i + 1) & mask;
    table[i] = s;
  }
  // The old slots may lie in indexStorage_, so they must all be copied before this swap and index_
  // pointed at the new table after it.
  table.swap(indexStorage_);
  index_ = indexStorage_.data();
  indexMask_ = static_cast<uint32_t>(mask);
  World::indexes().giveBack(std::move(table));  // the table before, when it was kept storage
}

// Clears the slots but keeps the table's size; going from position 0 up preserves the rule that
// the first component wins.
void GameObject::rebuildComponentIndex() {
  std::fill(index_, index_ + indexMask_ + 1, IndexSlot{});
  indexedTypes_ = 0;
  unindexedComponents_ = 0;
  for (size_t i = 0; i < components_.size(); ++i) indexComponentAt(i);
}

// Hands the grown table to the caller, empty if the index never left inlineIndex_. index_ is
// pointed back at the inline slots first, so it never refers to storage given away; components
// stay unlisted until indexed again.
std::vector<GameObject::IndexSlot> GameObject::takeIndexStorage() {
  std::fill(std::begin(inlineIndex_), std::end(inlineIndex_), IndexSlot{});
  index_ = inlineIndex_;
  indexMask_ = kInlineIndexSlots - 1;
  indexedTypes_ = 0;
  return std::exchange(indexStorage_, std::vector<IndexSlot>());
}

}  // namespace engine
