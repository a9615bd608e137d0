// InterfaceHandle: a checked reference to a component through one of the interfaces it
// implements (an abstract class that does not derive from Component). Layers reach the classes of
// a higher layer this way: the lower layer declares the interface, the higher one implements it.
//
// The interface pointer is read only while the component's handle resolves, so it never outlives
// the component. Taken from a component that does not implement the interface, it is empty.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

template <class I>
class InterfaceHandle {
  static_assert(std::is_polymorphic_v<I> && !std::is_base_of_v<Object, I>,
                "InterfaceHandle is for interfaces; use Handle<T> for engine classes");

 public:
  InterfaceHandle() = default;
  InterfaceHandle(std::nullptr_t) {}
  /// Empty when `component` is null or does not implement I.
  explicit InterfaceHandle(Component* component) {
    if (I* iface = component ? dynamic_cast<I*>(component) : nullptr) {
      component_ = component;
      interface_ = iface;
    }
  }
  /// From the implementing class itself (no cast at run time).
  template <class C>
  requires(std::is_base_of_v<Component, C>&& std::is_base_of_v<I, C>)
      InterfaceHandle(C* implementation) {  // NOLINT: implicit like Handle's
    if (implementation) {
      component_ = implementation;
      interface_ = implementation;
    }
  }

  /// The interface, or null when there is none or its component is destroyed.
  I* get() const { return component_.get() ? interface_ : nullptr; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// The implementing component, or null.
  Component* component() const { return component_.get(); }
  const Handle<Component>& componentHandle() const { return component_; }
  void reset() { *this = InterfaceHandle(); }

  friend bool operator==(const InterfaceHandle& a, const InterfaceHandle& b) { return a.component_ == b.component_; }

 private:
  Handle<Component> component_;
  I* interface_ = nullptr;
};

/// An editor-set reference to whichever component implements I.
template <class I>
void field(FieldVisitor& v, std::string_view name, InterfaceHandle<I>& handle) {
  RefSlot slot{handle.component() ? handle.componentHandle().id() : ObjectId{}, typeid(I),
               [](Object* o) { return dynamic_cast<I*>(o) != nullptr; },
               [&handle](Object* o) { handle = InterfaceHandle<I>(dynamic_cast<Component*>(o)); }};
  v.visitRef(name, slot);
}

/// The first live component of `object` that implements I (a cast per component: look it up once
/// and keep the handle).
template <class I>
InterfaceHandle<I> findInterface(const GameObject& object) {
  for (Component* c : object.components())
    if (c->alive())
      if (InterfaceHandle<I> h(c); h) return h;
  return {};
}

/// The same on `object`, then on its ancestors (parent first).
template <class I>
InterfaceHandle<I> findInterfaceInParent(const GameObject& object) {
  for (const GameObject* g = &object; g; g = g->parent())
    if (InterfaceHandle<I> h = findInterface<I>(*g); h) return h;
  return {};
}

}  // namespace engine
