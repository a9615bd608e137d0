// PhysicsSetting: a setting of a collider or rigid body that the physics world builds from (a
// shape's size or offset, the trigger flag, a body's kind). It reads like the value it holds;
// assigning a different value tells the change watchers of the component's object, so the physics
// world re-checks that object's colliders at its next sync and never has to compare the settings
// of colliders nobody touched. Parts of a vector cannot be assigned one by one: assign the whole.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "engine/core/component.h"

namespace engine::physics {

template <class T>
class PhysicsSetting {
 public:
  PhysicsSetting(const Component* owner, T value) : owner_(owner), value_(std::move(value)) {}
  PhysicsSetting(const PhysicsSetting&) = delete;
  PhysicsSetting& operator=(const PhysicsSetting& other) { return *this = other.value_; }
  PhysicsSetting& operator=(T value) {
    if (!(value == value_)) {
      value_ = std::move(value);
      owner_->tellObjectWatchers();
    }
    return *this;
  }

  const T& value() const { return value_; }
  template <class U>
    requires(!std::is_base_of_v<PhysicsSetting, U>) && requires(const T& t, const U& u) {
      { t == u } -> std::convertible_to<bool>;
    }
  friend bool operator==(const PhysicsSetting& a, const U& b) {
    return a.value_ == b;
  }
  operator const T&() const { return value_; }  // NOLINT: reads as the value it stands for

  // A pointer setting (a shared mesh) reads like the pointer.
  auto operator->() const
    requires requires(const T& p) { p.operator->(); }
  {
    return value_.operator->();
  }
  explicit operator bool() const
    requires std::is_constructible_v<bool, const T&> && (!std::is_arithmetic_v<T>)
  {
    return static_cast<bool>(value_);
  }

 private:
  const Component* owner_;
  T value_;
};

}  // namespace engine::physics
