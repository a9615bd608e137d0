// GameObject: a named scene object with a layer, an active flag, ordered children, a transform
// and components. Objects are created and destroyed through their World.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/small_vector.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine {

class Scene;
class GameObject;

/// The kinds of change watchers a World has (one each; see GameObject::watchChanges).
enum class WatchKind : uint8_t { Physics = 1, Ui = 2 };

/// SmallVector storage from the object memory (Object's operator new and delete): the lists that
/// come and go with scene objects (children, components, the end of frame's batches) then reuse
/// one another's blocks as the objects do theirs, and a list that grows past the largest of its
/// kind so far takes a block from the object memory's chunks instead of the heap.
struct ObjectMemoryBlocks {
  static void* allocate(std::size_t bytes) { return Object::operator new(bytes); }
  static void deallocate(void* block, std::size_t bytes) noexcept { Object::operator delete(block, bytes); }
};

/// A list of objects in order (an object's children, a scene's roots): the first inside the list.
using GameObjectList = SmallVector<GameObject*, 1, ObjectMemoryBlocks>;

class GameObject final : public Object {
 public:
  /// The name, kept in the object memory: a view valid until the next rename or the object's end
  /// (keep a std::string of it, built explicitly, to hold it longer).
  std::string_view name() const { return name_; }
  /// `name` may be a part of the current name.
  void setName(std::string_view name);
  /// Layer index 0..31 (see Layers for the project's names).
  int layer() const { return layer_; }
  void setLayer(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Activation -------------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  /// Kept across scene loads (the object and its subtree are moved out of the loaded scenes).
  bool keptAcrossLoads() const;
  Scene* scene() const { return scene_; }

  // Hierarchy -------------------------------------------------------------------------------
  GameObject* parent() const { return parent_; }
  /// Every child in order, including those whose destruction was requested this frame (they read
  /// as not alive and leave the list when they are freed at the end of the frame).
  std::span<GameObject* const> children() const { return {children_.data(), children_.size()}; }
  /// The children still alive: a destroyed child stops counting at its destruction request, so
  /// children added after destroying others are indexed from 0 in the same frame.
  int childCount() const;
  /// The index-th child still alive; null outside 0 .. childCount() - 1.
  GameObject* child(int index) const;
  /// The index among the siblings still alive (0 for an object whose destruction was requested).
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  void setAsFirstSibling() { setSiblingIndex(0); }
  /// Reparents; `keepWorldPose` keeps the world position, rotation and scale. Null detaches to the root.
  /// Refused (with a log line) when the new parent is this object or one of its descendants.
  void setParent(GameObject* parent, bool keepWorldPose = true);
  /// Direct or indirect child with this name, searched breadth-first; null when none.
  GameObject* findChild(std::string_view name) const;
  bool isChildOf(const GameObject* ancestor) const;
  /// Changes whenever this object or one of its descendants is renamed, reparented, reordered,
  /// created or destroyed below it, or gains or loses a component: a cheap test for whatever binds
  /// to the hierarchy by name (animation clips) and must bind again.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }

  // Change watch ----------------------------------------------------------------------------
  /// Marks this object as watched by the world's change watcher of `kind` (World::setChangeWatcher):
  /// from now on the watcher hears of every change to where this object is or what it holds (a
  /// transform write with a new value, a change of its activity, its components' enabled states,
  /// its components, its children or anything below them, its parent or sibling order). The
  /// physics watcher also hears of transform writes and hierarchy changes on the object's
  /// ancestors (they move it or may give it a body); the UI's hears of its own objects (it
  /// watches every object its walks visit) and, once a change, of the hierarchy changes below them
  /// (World::setChangeBelowWatcher). Kept until `unwatchChanges`.
  void watchChanges(WatchKind kind);
  void unwatchChanges(WatchKind kind) { watch_ &= uint8_t(~uint8_t(kind)); }
  bool watchedBy(WatchKind kind) const { return (watch_ & uint8_t(kind)) != 0; }
  /// Tells the watchers of this object and of the watched objects below it (the changes listed
  /// above do it themselves; a system that moves things by other means calls it).
  void tellWatchers() {
    if (watch_) tellWatchersNow();
  }

  // Components ------------------------------------------------------------------------------
  /// Adds a component; `onCreated` (and `onEnable`) run inside this call when the object is active.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  /// Adds a component made elsewhere (content builds them from the type registry's factories).
  Component* addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    if (raw) attach(std::move(c));
    return raw;
  }
  /// Every component in order, including those whose destruction was requested this frame.
  std::span<Component* const> components() const { return {components_.data(), components_.size()}; }
  /// Room for `count` components in all (content builds know how many an object gets, so one
  /// with more than fit inside the object takes its storage once, from the object memory).
  void reserveComponents(size_t count) { components_.reserve(count); }

  /// The first live component of class T (subclasses included) on this object. For a registered
  /// T, while every component on the object is of a registered class, the object's index of its
  /// components by registered class answers in constant time (the same first component the walk
  /// below finds; see `componentIndex_`). Otherwise, and for interfaces, it walks the components
  /// and casts.
  template <class T>
  T* getComponent() const {
    if constexpr (std::is_base_of_v<Component, T>) {
      if (const TypeInfo* want = RegisteredType<T>::info; want && unindexedComponents_ == 0) {
        Component* c = firstIndexed(want->id);
        // A first one destroyed this frame (still listed until the frame's end): walk to the next.
        if (!c || c->alive()) return static_cast<T*>(c);
      }
    }
    for (Component* c : components_)
      if (T* t = match<T>(c); t && c->alive()) return t;
    return nullptr;
  }
  /// `c` as a T, or null: the check getComponent and its relatives make.
  template <class T>
  static T* match(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      const TypeInfo* want = RegisteredType<T>::info;
      if (const TypeInfo* have = c->registeredType_; want && have)
        return have->is(*want) ? static_cast<T*>(c) : nullptr;
    }
    return dynamic_cast<T*>(c);
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    collectOwn<T>(out);
    return out;
  }
  /// On this object, then its ancestors (parent first).
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  /// On this object and its descendants, depth-first in child order; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* c : children_)
      if (c->alive())
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  explicit GameObject(std::string_view name) : transform_(*this), name_(name) {}

  void attach(std::unique_ptr<Component> c);
  template <class T>
  void collectOwn(std::vector<T*>& out) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      if (const TypeInfo* want = RegisteredType<T>::info; want && unindexedComponents_ == 0 && !firstIndexed(want->id))
        return;  // none of class T here
    }
    for (Component* c : components_)
      if (T* t = match<T>(c); t && c->alive()) out.push_back(t);
  }
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    collectOwn<T>(out);
    for (GameObject* c : children_)
      if (c->alive()) c->collectInChildren<T>(out, includeInactive);
  }
  void refreshActiveInHierarchy();

  // The component index: for each registered class that some component here is an instance of,
  // the position in `components_` of the first such component, alive or not. An open-addressing
  // table keyed by the registry's type id (0 marks a free slot), at most half full: 16 slots
  // inside the object (8 classes, what nearly every object has), a larger table in kept storage
  // past that. Kept exact: attaching adds the new component's classes that are not in the table
  // yet (it comes last, so it is never in front of one already there); removing a component from
  // the list (the end of the frame it was destroyed in) rebuilds the table. Components of
  // unregistered classes cannot be indexed (their registered bases are unknown without casts), nor
  // can those a slot cannot hold (a class id or a position above kMaxIndexed): while there are
  // any, lookups walk the list instead.
  struct IndexSlot {
    uint16_t type = 0;
    uint16_t position = 0;
  };
  static constexpr size_t kInlineIndexSlots = 16;
  static constexpr uint32_t kMaxIndexed = 0xffff;
  static size_t indexHash(uint32_t type) { return size_t(type) * 0x9E3779B1u; }
  Component* firstIndexed(uint32_t type) const {
    const size_t mask = indexMask_;
    for (size_t i = (indexHash(type) >> 8) & mask;; i = (i + 1) & mask) {
      const IndexSlot& s = index_[i];
      if (s.type == type) return components_[s.position];
      if (s.type == 0) return nullptr;
    }
  }
  void indexComponentAt(size_t position);
  void growIndex(size_t needed);
  void rebuildComponentIndex();
  /// The storage of a larger index (empty when the index is inside the object); the index is
  /// inside the object again, empty.
  std::vector<IndexSlot> takeIndexStorage();
  void touchHierarchy() {
    tellWatchers();
    ++hierarchyVersion_;
    bool uiAbove = false;
    for (GameObject* g = parent_; g; g = g->parent_) {
      ++g->hierarchyVersion_;
      uiAbove = uiAbove || (g->watch_ & uint8_t(WatchKind::Ui));
    }
    // What lies under a UI-watched ancestor changed too (a child made, destroyed or moved away):
    // the UI hears of it once, with this object, and finds the watched ones above it itself.
    if (uiAbove) tellUiWatcherAbove();
  }
  void tellWatchersNow();
  void tellOwnWatchers();
  void tellUiWatcher();
  void tellUiWatcherAbove();
  void tellPhysicsBelow();
  /// The watch bits of this object's kinds, and whether an object watched by physics may lie below
  /// it (set on every ancestor of one, and kept: at worst a change walks a subtree for nothing).
  static constexpr uint8_t kPhysicsBelow = 0x80;
  static constexpr uint8_t kWatchSelfBits = 0x7f;

  // Layout (the sizes of a 64-bit build with the GNU library): the object is 448 bytes, a multiple
  // of 64, so the object memory hands it out on a cache-line boundary, and bytes 64 to 127 hold what
  // a frame reads of most objects: the active flags, the parent and the head of the transform (see
  // there). The first fields fill the base's tail; the component lookup's fields follow together.
  uint32_t indexedTypes_ = 0;            // slots in use
  std::vector<IndexSlot> indexStorage_;  // a table larger than inlineIndex_
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  uint8_t watch_ = 0;  // WatchKind bits and kPhysicsBelow (in what was padding before the parent)
  GameObject* parent_ = nullptr;
  Transform transform_;
  Scene* scene_ = nullptr;
  uint64_t hierarchyVersion_ = 0;

 public:
  std::string tag;  ///< free-form tag ("Untagged" by default)

 private:
  // In the object memory, as the object: a name longer than the string's inside room (a page's
  // objects built in code, copies of templates) takes a block of its free lists, not the heap.
  ObjectMemoryString name_;
  SmallVector<Component*, 4, ObjectMemoryBlocks> components_;  // in order; up to four inside the object
  IndexSlot* index_ = inlineIndex_;         // the table: inlineIndex_ or indexStorage_'s
  uint32_t indexMask_ = kInlineIndexSlots - 1;  // slots - 1 (a power of two)
  uint32_t unindexedComponents_ = 0;       // components the index cannot hold (see above)
  IndexSlot inlineIndex_[kInlineIndexSlots] = {};
  GameObjectList children_;
};

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace engine
