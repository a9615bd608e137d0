// Object: the base of everything the world can destroy (scene objects and components), and the
// checked handles that refer to them.
//
// Rules: a live object is reached only through its world's slot table. An id is a slot index plus
// a generation that changes when the slot is freed and is never zero, so an id never comes back
// to life. Once destruction is requested an object reads as absent at once (handles resolve to
// null, callbacks bound to it are skipped), although its memory lives until the end of the frame.
// Keep handles across frames, never raw pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

class Object {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  World& world() const { return *world_; }
  /// False once destruction was requested.
  bool alive() const;

 protected:
  Object() = default;

 private:
  friend class World;
  World* world_ = nullptr;
  ObjectId id_;
};

/// A checked reference to an object of type T (T derives from Object). Reads as absent once the
/// object is destroyed or destruction was requested. Copyable, comparable by id.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: implicit on purpose, handles are taken from live objects
    if (object) {
      world_ = &object->world();
      id_ = object->id();
    }
  }
  template <class U>
    requires std::is_base_of_v<T, U>
  Handle(const Handle<U>& other) : world_(other.worldPtr()), id_(other.id()) {}

  /// The object, or null when there is none or it is destroyed.
  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  ObjectId id() const { return id_; }
  World* worldPtr() const { return world_; }
  void reset() { *this = Handle(); }

  template <class U>
  friend bool operator==(const Handle& a, const Handle<U>& b) {
    return a.id() == b.id();
  }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  World* world_ = nullptr;
  ObjectId id_;
};

/// Resolves an id to a live object of the world (null when absent). Defined in world.cpp.
Object* resolveObject(const World* world, ObjectId id);

template <class T>
T* Handle<T>::get() const {
  if (!world_ || id_.isNone()) return nullptr;
  return static_cast<T*>(resolveObject(world_, id_));
}

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  size_t operator()(engine::ObjectId id) const noexcept { return std::hash<uint64_t>{}(id.value()); }
};
