// Ours: a project helper, not one of the game's given classes.
// StatRequestor: the key of temporary extras, coefficients and shields: who asked for them. Either
// an engine object (keyed by its id, which is never reused, with its run-time type remembered for
// the by-type removals) or a type object (a class itself, for extras shared by every instance of
// an ability class). A requestor's object may be destroyed: its entries stay until they expire or
// are removed, and the key never matches a later object.
#pragma once

#include <cstdint>
#include <typeindex>
#include <typeinfo>

#include "engine/core/object.h"

namespace hw {

struct StatRequestor {
  engine::ObjectId id;                  ///< the object's id (none for a type object)
  std::type_index type = typeid(void);  ///< the object's run-time type, or the type itself
  bool isTypeObject = false;

  StatRequestor() = default;
  StatRequestor(const engine::Object& obj) : id(obj.id()), type(typeid(obj)) {}  // NOLINT: implicit on purpose
  StatRequestor(const engine::Object* obj) {                                     // NOLINT
    if (obj) {
      id = obj->id();
      type = typeid(*obj);
    }
  }
  /// A type object: the class `t` itself.
  static StatRequestor ofType(std::type_index t) {
    StatRequestor r;
    r.type = t;
    r.isTypeObject = true;
    return r;
  }
  template <class T>
  static StatRequestor ofType() {
    return ofType(std::type_index(typeid(T)));
  }

  bool none() const { return !isTypeObject && id.isNone(); }

  /// Exact-type match as the by-type removals use it: an object whose own run-time type is `t`
  /// (derived types do not match), or, when `includeTypeObjects`, the type object `t` itself.
  bool matchesType(std::type_index t, bool includeTypeObjects) const {
    if (isTypeObject) return includeTypeObjects && type == t;
    return type == t;
  }

  friend bool operator==(const StatRequestor& a, const StatRequestor& b) {
    if (a.isTypeObject != b.isTypeObject) return false;
    return a.isTypeObject ? a.type == b.type : a.id == b.id;
  }
};

}  // namespace hw
