// Object: the base of everything the world can destroy (scene objects and components), and the
// checked handles that refer to them.
//
// Rules: a live object is reached only through its world's slot table. An id is a slot index plus
// a generation that changes when the slot is freed and is never zero, so an id never comes back
// to life. Once destruction is requested an object reads as absent at once (handles resolve to
// null, callbacks bound to it are skipped), although its memory lives until the end of the frame.
// Keep handles across frames, never raw pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class World;

/// Stable identity of one object. Zero generation means "none".
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;

  constexpr bool isNone() const { return generation == 0; }
  constexpr uint64_t value() const { return (uint64_t(generation) << 32) | index; }
  friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

class Object;

/// The slot table of a world: what a handle needs to tell whether its object still lives.
/// Kept small and inline because every handle read and every callback call goes through it.
/// Handles name their table by an id that is never reused, so a handle kept past its world's
/// destruction (a class-wide slot, say) reads as absent instead of touching freed memory.
///
/// Two facts keep a handle's read short: a table id and an object id are only ever taken from a
/// live table and its objects, and neither the list of tables nor a table's slots ever shrink, so
/// an id a table handed out always indexes inside it (`resolveIssued`, `liveIssued`); and a slot
/// keeps its live generation beside its generation, so "alive and this generation" is one compare.
class ObjectTable {
 public:
  ObjectTable() {
    if (liveTables_.empty()) liveTables_.push_back(nullptr);
    tableId_ = static_cast<uint32_t>(liveTables_.size());
    liveTables_.push_back(this);
    liveData_ = liveTables_.data();
  }
  ~ObjectTable() { liveTables_[tableId_] = nullptr; }
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  /// The live object with this id, or null.
  Object* resolve(ObjectId id) const {
    if (id.index >= entries_.size() || id.generation == kNotLive) return nullptr;
    return resolveIssued(id);
  }
  bool isAlive(ObjectId id) const { return resolve(id) != nullptr; }
  /// resolve() for an id this table handed out (an object's own id, or one a handle took from it):
  /// such an index is always inside the table.
  Object* resolveIssued(ObjectId id) const {
    const Entry& e = entries_[id.index];
    return e.liveGeneration == id.generation ? e.object : nullptr;
  }
  /// resolveIssued(id) != nullptr, read from the live generations packed sixteen to a cache line
  /// (a caller that only asks whether an object lives reads a line shared by its neighbours).
  bool isLiveIssued(ObjectId id) const { return liveGenerations_[id.index] == id.generation; }
  /// The object with this id while its memory lives, also after its destruction was requested
  /// (until the end-of-frame destruction frees it); null once freed.
  Object* resolveIncludingDying(ObjectId id) const {
    if (id.index >= entries_.size()) return nullptr;
    const Entry& e = entries_[id.index];
    return e.generation == id.generation ? e.object : nullptr;
  }

  uint32_t tableId() const { return tableId_; }
  /// The table with this id while its world lives; null afterwards (and for 0, "no table").
  static const ObjectTable* live(uint32_t tableId) {
    return tableId < liveTables_.size() ? liveTables_[tableId] : nullptr;
  }
  /// live() for 0 or an id a table was given (every handle's and delegate's table id).
  static const ObjectTable* liveIssued(uint32_t tableId) { return liveData_[tableId]; }

 protected:
  /// The live generation of a slot whose object is not alive. No id carries it: a slot retires
  /// before its generation would reach it, and "none" ids carry 0.
  static constexpr uint32_t kNotLive = 0xffffffffu;
  struct Entry {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t liveGeneration = kNotLive;  // == generation while the object is alive
    bool alive() const { return liveGeneration == generation; }
  };
  /// A new slot at the end, not live.
  void addSlot() {
    entries_.push_back({});
    liveGenerations_.push_back(kNotLive);
  }
  void reserveSlots(size_t count) {
    entries_.reserve(count);
    liveGenerations_.reserve(count);
  }
  /// Marks slot `index` alive (with its current generation) or not; the only way to change it.
  void setAlive(uint32_t index, bool alive) {
    Entry& e = entries_[index];
    e.liveGeneration = alive ? e.generation : kNotLive;
    liveGenerations_[index] = e.liveGeneration;
  }
  /// Slots change only through addSlot and setAlive (and the generation of a slot not alive).
  std::vector<Entry> entries_;

 private:
  std::vector<uint32_t> liveGenerations_;  // entries_[i].liveGeneration, packed
  uint32_t tableId_ = 0;
  // Slot 0 stands for "no table". One entry per world ever made; never shrinks. Empty (and
  // constant-initialised) until the first world, which adds slot 0; until then liveData_ points at
  // a lone "no table" slot, so a handle with no table reads as absent at any time.
  static inline std::vector<const ObjectTable*> liveTables_;
  static constexpr const ObjectTable* kNoTables_[1] = {nullptr};
  static inline const ObjectTable* const* liveData_ = kNoTables_;
};

class Object {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Object memory, a process-wide facility like the heap: per-thread free lists by size class keep
  /// a freed block for the next object of its size (a steady state allocates nothing). Chunks come
  /// from the heap as needed and are never returned, not even when a thread ends, so a block freed
  /// on another thread (it joins that thread's lists) stays valid. Nothing may depend on addresses.
  /// Objects above kPooledObjectSize and ones aligned beyond a cache line go to the heap directly, and so does
  /// every object under AddressSanitizer, so use after free is still caught.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  /// Objects aligned to at most a cache line take the free lists' block of their size rounded up to
  /// a line (such blocks start on lines); more strictly aligned ones go to the heap.
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  /// The largest object kept in the free lists.
  static constexpr std::size_t kPooledObjectSize = 8192;
  /// Whether objects of this size come from the free lists in this build.
  static bool pooled(std::size_t size);

  ObjectId id() const { return id_; }
  World& world() const { return *world_; }
  const ObjectTable& table() const { return *table_; }
  /// False once destruction was requested.
  bool alive() const { return table_ && table_->resolveIssued(id_) != nullptr; }

 protected:
  Object() = default;

 private:
  friend class World;
  World* world_ = nullptr;
  const ObjectTable* table_ = nullptr;
  ObjectId id_;
  bool inDestroyBatch_ = false;  // set by the world while it finalises a batch of destructions
};

/// Stops the program with a log line naming the handle: a dereference of an absent handle is a
/// programming fault that must not continue as a null access.
[[noreturn]] void failAbsentHandleDereference(uint32_t tableId, ObjectId id);

/// A checked reference to an object of type T (T derives from Object). Reads as absent once the
/// object is destroyed or destruction was requested. Copyable; compares and hashes by its world's
/// table id and the object id together, so handles into two worlds never collide.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: implicit on purpose, handles are taken from live objects
    if (object) {
      table_ = object->table().tableId();
      id_ = object->id();
    }
  }
  template <class U>
  requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : table_(other.tableId()), id_(other.id()) {}

  /// The object, or null when there is none or it is destroyed.
  T* get() const;
  /// The object also while its destruction is pending or running, for destroyed steps that must
  /// reach objects going down with them; null once it is freed. Never keep the result.
  T* getIncludingDying() const {
    const ObjectTable* t = ObjectTable::live(table_);
    return t ? static_cast<T*>(t->resolveIncludingDying(id_)) : nullptr;
  }
  T* operator->() const { return get(); }
  /// The object; stops the program (with a log line) when it is absent. Test with `if (h)` first.
  T& operator*() const {
    T* t = get();
    if (!t) failAbsentHandleDereference(table_, id_);
    return *t;
  }
  explicit operator bool() const { return get() != nullptr; }

  ObjectId id() const { return id_; }
  uint32_t tableId() const { return table_; }
  void reset() { *this = Handle(); }

  template <class U>
  friend bool operator==(const Handle& a, const Handle<U>& b) {
    return a.tableId() == b.tableId() && a.id() == b.id();
  }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  uint32_t table_ = 0;
  ObjectId id_;
};

template <class T>
T* Handle<T>::get() const {
  // A handle's table id and object id were taken together from a live object (or are both 0).
  const ObjectTable* t = ObjectTable::liveIssued(table_);
  return t ? static_cast<T*>(t->resolveIssued(id_)) : nullptr;
}

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  size_t operator()(engine::ObjectId id) const noexcept { return std::hash<uint64_t>{}(id.value()); }
};

template <class T>
struct std::hash<engine::Handle<T>> {
  size_t operator()(const engine::Handle<T>& h) const noexcept {
    size_t seed = std::hash<uint64_t>{}(h.id().value());
    return seed ^ (std::hash<uint32_t>{}(h.tableId()) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
  }
};
