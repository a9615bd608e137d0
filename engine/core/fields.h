// Fields: how a component (or a plain record, or a data asset) describes its editor-set fields
// once, under their authored names. The same description loads content, copies objects and lets
// the content check find unknown fields and wrong kinds.
//
//   void Door::describeFields(engine::FieldVisitor& v) {
//     Component::describeFields(v);
//     engine::field(v, "_openTime", openTime_);
//     engine::field(v, "_hinge", hinge_);        // Handle<GameObject>: a reference inside the file
//     engine::field(v, "_sound", sound_);        // AssetRef<AudioClip>: an asset by name
//   }
//
// Field kinds: bool, int32, uint32, int64, float, double, std::string, enumerations (registered
// in the TypeRegistry), glm vec2/vec3/vec4, quaternions (authored as Euler degrees), Color,
// Curve, std::vector of any field kind, nested records (types with describeFields), handles to
// objects and components, and asset references.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/spare_storage.h"
#include "engine/core/type_registry.h"

namespace engine {

class GameObject;
class Component;

/// An RGBA colour, 0..1 per channel.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  glm::vec4 vec() const { return {r, g, b, a}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

/// A reference to an asset by name; `kind` names the asset folder ("templates", "data", "images",
/// "materials", "audio", "clips", ...). Resolved by the module that owns the asset kind.
/// The name lives in the object memory: a name set in code or copied by a build (a page's press
/// sound, a copy's clip) takes no heap.
///
/// What the name resolves to is kept beside it by the asset kind's resolver (`AssetRef<T>::get`
/// calls `resolveAsset(ref)`, declared beside the kind's loader and found by argument-dependent
/// look-up): the asset and the revision its registry had then (0: not resolved).
/// The registry changes its revision whenever an asset it gave out may be gone (a reload, a
/// replacement, a cleared cache), and the resolver checks that the kept asset still carries the
/// reference's name, so a reference renamed or outliving a reload looks its name up again. A copy
/// keeps what was resolved (checked the same way at its first use).
struct AssetRefBase {
  ObjectMemoryString name;
  bool empty() const { return name.empty(); }
  mutable const void* resolved = nullptr;
  mutable uint64_t resolvedRevision = 0;
  /// Forgets what was resolved (the next get looks the name up).
  void forgetResolved() const {
    resolved = nullptr;
    resolvedRevision = 0;
  }
  /// What a resolver kept, seen as a `K`, while it still stands: kept under the registry's current
  /// `revision` and carrying this reference's name (`nameOf(kept)`); null otherwise.
  template <class K, class NameOf>
  const K* keptAt(uint64_t revision, NameOf nameOf) const {
    if (!resolved || resolvedRevision != revision) return nullptr;
    const auto* kept = static_cast<const K*>(resolved);
    return std::string_view(nameOf(*kept)) == std::string_view(name) ? kept : nullptr;
  }
  /// Keeps `asset` as resolved under the registry's `revision` (null forgets). It must stay where
  /// it is until the registry's revision changes.
  void keep(const void* asset, uint64_t revision) const {
    resolved = asset;
    resolvedRevision = asset ? revision : 0;
  }
};
template <class T>
struct AssetRef : AssetRefBase {
  AssetRef() = default;
  explicit AssetRef(std::string_view n) { name.assign(n); }
  /// The asset named (a pointer to T, const where the kind's assets are shared read-only),
  /// resolved on first use and kept (see AssetRefBase); null when the name is empty or the asset
  /// is missing (its loader logs that, once).
  auto get() const { return resolveAsset(*this); }
};
/// Each asset type names its folder: `static constexpr const char* kAssetKind = "templates";`
template <class T>
constexpr const char* assetKindOf() {
  return T::kAssetKind;
}

/// A reference to an object or component inside the same file, as the visitor sees it.
struct RefSlot {
  ObjectId current;                     ///< what the handle refers to now (none: no reference)
  std::type_index expected;             ///< GameObject or the component class expected
  bool (*accepts)(Object*);             ///< true when an object fits the slot
  std::function<void(Object*)> assign;  ///< sets the handle (null clears it)
};

/// Adds `lists` empty lists with room for `room` elements each to the storage kept for lists of
/// one element type (keepSpareLists<T>, below).
using KeepSpareLists = void (*)(size_t room, size_t lists);

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // Leaves. `name` is empty for list elements.
  virtual void visit(std::string_view name, bool& v) = 0;
  virtual void visit(std::string_view name, int32_t& v) = 0;
  virtual void visit(std::string_view name, uint32_t& v) = 0;
  virtual void visit(std::string_view name, int64_t& v) = 0;
  virtual void visit(std::string_view name, float& v) = 0;
  virtual void visit(std::string_view name, double& v) = 0;
  virtual void visit(std::string_view name, std::string& v) = 0;
  virtual void visit(std::string_view name, glm::vec2& v) = 0;
  virtual void visit(std::string_view name, glm::vec3& v) = 0;
  virtual void visit(std::string_view name, glm::vec4& v) = 0;
  virtual void visit(std::string_view name, glm::quat& v) = 0;
  virtual void visit(std::string_view name, Color& v) = 0;
  virtual void visit(std::string_view name, Curve& v) = 0;
  virtual void visitEnum(std::string_view name, int64_t& value, const EnumInfo& info) = 0;
  virtual void visitRef(std::string_view name, RefSlot slot) = 0;
  virtual void visitAsset(std::string_view name, AssetRefBase& ref, const char* kind) = 0;
  /// A text kept in the object memory: by default visited as a std::string copy (and written
  /// back when the visit changed it); visitors that build and copy objects take it directly.
  virtual void visitText(std::string_view name, ObjectMemoryString& v) {
    std::string text(v);
    visit(name, text);
    if (std::string_view(text) != std::string_view(v)) v.assign(text);
  }

  // Structure. enterList gives the number of elements to visit (readers: as found in the content,
  // or `currentSize` when the field is absent and then returns false).
  virtual bool enterList(std::string_view name, size_t currentSize, size_t& count) = 0;
  virtual void enterElement(size_t index) = 0;
  virtual bool enterRecord(std::string_view name) = 0;
  virtual void leave() = 0;

  /// True for visitors that write values into the fields (loaders, copiers).
  virtual bool isReading() const = 0;

  /// A reader that fills lists in storage kept from lists collected earlier (see below) when a
  /// list needs more room than it has: builds that make the same objects over and over.
  virtual bool reusesStorage() const { return false; }
  /// A writing visitor that takes the storage of every list it meets, after visiting its elements,
  /// and keeps it for reusing readers: run on a component about to be freed (it leaves the lists
  /// empty).
  virtual bool collectsStorage() const { return false; }
  /// Writing visitors hear, just before each enterList of a list of any element type but bool, how
  /// to keep storage for later lists of its element type (with the kept storage reusing readers
  /// take): recorders of build plans keep room for the lists of builds to come.
  virtual void listStorage(KeepSpareLists keep) { (void)keep; }

  /// A reader met a value outside what the field allows (see fieldInRange); content loaders
  /// report it as an issue of the file. `allowed` says what the field takes.
  virtual void outOfRange(std::string_view name, std::string_view allowed) {
    (void)name;
    (void)allowed;
  }
};

/// A writing visitor that does nothing at any leaf and enters every list (keeping its size) and
/// every record: the base of visitors that act on a few kinds of field only.
class FieldWalker : public FieldVisitor {
 public:
  void visit(std::string_view, bool&) override {}
  void visit(std::string_view, int32_t&) override {}
  void visit(std::string_view, uint32_t&) override {}
  void visit(std::string_view, int64_t&) override {}
  void visit(std::string_view, float&) override {}
  void visit(std::string_view, double&) override {}
  void visit(std::string_view, std::string&) override {}
  void visit(std::string_view, glm::vec2&) override {}
  void visit(std::string_view, glm::vec3&) override {}
  void visit(std::string_view, glm::vec4&) override {}
  void visit(std::string_view, glm::quat&) override {}
  void visit(std::string_view, Color&) override {}
  void visit(std::string_view, Curve&) override {}
  void visitEnum(std::string_view, int64_t&, const EnumInfo&) override {}
  void visitRef(std::string_view, RefSlot) override {}
  void visitAsset(std::string_view, AssetRefBase&, const char*) override {}
  bool enterList(std::string_view, size_t currentSize, size_t& count) override {
    count = currentSize;
    return true;
  }
  void enterElement(size_t) override {}
  bool enterRecord(std::string_view) override { return true; }
  void leave() override {}
  bool isReading() const override { return false; }
};

// The field() overloads route each C++ type to the visitor ------------------------------------

template <class T>
concept Describable = requires(T& t, FieldVisitor& v) {
  t.describeFields(v);
};

template <class T>
concept LeafField = requires(FieldVisitor& v, T& t) {
  v.visit(std::string_view{}, t);
};

template <LeafField T>
void field(FieldVisitor& v, std::string_view name, T& value) {
  v.visit(name, value);
}
inline void field(FieldVisitor& v, std::string_view name, ObjectMemoryString& value) { v.visitText(name, value); }

/// A number field that must lie in [min, max]: a reader given a value outside reports it through
/// outOfRange and keeps the nearest allowed value. Use it for every number that sizes memory or
/// work (particle counts, cycles, rates).
template <class T>
requires std::is_arithmetic_v<T>
void fieldInRange(FieldVisitor& v, std::string_view name, T& value, T min, T max) {
  v.visit(name, value);
  if (!v.isReading() || (value >= min && value <= max)) return;
  auto text = [](T x) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
  };
  v.outOfRange(name, "a number in " + text(min) + ".." + text(max));
  value = value < min ? min : max;
}

/// A vector field (vec2, vec3, vec4) each of whose components must lie in [min, max]: a reader given
/// a component outside reports the field through outOfRange and keeps the nearest allowed value in
/// that component. Use it for sizes and places (zones, colliders, offsets).
template <glm::length_t L, glm::qualifier Q>
void fieldInRange(FieldVisitor& v, std::string_view name, glm::vec<L, float, Q>& value, float min, float max) {
  v.visit(name, value);
  if (!v.isReading()) return;
  bool outside = false;
  for (glm::length_t i = 0; i < L; ++i) {
    if (value[i] >= min && value[i] <= max) continue;
    outside = true;
    value[i] = value[i] < min ? min : max;
  }
  if (!outside) return;
  auto text = [](float x) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
  };
  v.outOfRange(name, "every component in " + text(min) + ".." + text(max));
}

template <class E>
requires std::is_enum_v<E>
void field(FieldVisitor& v, std::string_view name, E& value) {
  const EnumInfo* info = TypeRegistry::instance().findEnum(typeid(E));
  if (!info) {
    int64_t raw = static_cast<int64_t>(value);
    v.visit(name, raw);
    value = static_cast<E>(raw);
    return;
  }
  int64_t raw = static_cast<int64_t>(value);
  v.visitEnum(name, raw, *info);
  value = static_cast<E>(raw);
}

template <class T>
void field(FieldVisitor& v, std::string_view name, Handle<T>& handle) {
  RefSlot slot{handle.get() ? handle.id() : ObjectId{}, typeid(T),
               [](Object* o) { return dynamic_cast<T*>(o) != nullptr; },
               [&handle](Object* o) { handle = Handle<T>(o ? dynamic_cast<T*>(o) : nullptr); }};
  v.visitRef(name, slot);
}

template <class T>
void field(FieldVisitor& v, std::string_view name, AssetRef<T>& ref) {
  v.visitAsset(name, ref, assetKindOf<T>());
}

template <Describable R>
void field(FieldVisitor& v, std::string_view name, R& record) {
  if (v.enterRecord(name)) {
    record.describeFields(v);
    v.leave();
  }
}

struct FieldListSpares;
/// The storage kept from collected lists of element type T (see FieldVisitor::collectsStorage),
/// per thread.
template <class T>
SpareStorage<std::vector<T>>& spareFieldLists() {
  return threadSpares<std::vector<T>, FieldListSpares>();
}

/// Moves the elements of `list` into kept storage with room for `count` when there is some.
template <class T>
void moveToSpareRoom(std::vector<T>& list, size_t count) {
  auto& spares = spareFieldLists<T>();
  std::vector<T> roomier = spares.takeWithRoom(count);
  if (roomier.capacity() >= count) {
    roomier.insert(roomier.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(roomier);
  }
  spares.giveBack(std::move(roomier));
}

/// Keeps `lists` empty lists of T with room for `room` elements for reusing readers.
template <class T>
void keepSpareLists(size_t room, size_t lists) {
  auto& spares = spareFieldLists<T>();
  for (size_t i = 0; i < lists; ++i) {
    std::vector<T> kept;
    kept.reserve(room);
    spares.giveBack(std::move(kept));
  }
}

template <class T>
void field(FieldVisitor& v, std::string_view name, std::vector<T>& list) {
  if constexpr (!std::is_same_v<T, bool>)
    if (!v.isReading()) v.listStorage(&keepSpareLists<T>);
  size_t count = 0;
  if (!v.enterList(name, list.size(), count)) return;
  if (v.isReading()) {
    if constexpr (!std::is_same_v<T, bool>)
      if (count > list.capacity() && v.reusesStorage()) moveToSpareRoom(list, count);
    list.resize(count);
  }
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    v.enterElement(i);
    if constexpr (std::is_same_v<T, bool>) {
      bool b = list[i];
      field(v, "", b);
      list[i] = b;
    } else {
      field(v, "", list[i]);
    }
    v.leave();
  }
  v.leave();
  if constexpr (!std::is_same_v<T, bool>)
    if (v.collectsStorage()) spareFieldLists<T>().giveBack(std::move(list));
}

}  // namespace engine
