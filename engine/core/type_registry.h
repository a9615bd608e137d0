// TypeRegistry: what the game needs of reflection, registered explicitly.
//
// Each registered class has a name, its base class, an optional factory, class-level hooks found
// by name ignoring letter case, a list of member names and a small type id. Enumerations register
// their names and values. Registration happens at start-up, from each module's register function,
// bases before the classes derived from them; afterwards the registry is only read.
//
// The registry and the C++ classes cannot disagree: a class whose base is not registered is
// refused, and so is a class whose made instance is also an instance of a registered class that
// its stated base does not derive from (the stated base skipped a registered class in between).
// A class may state its base itself with `using Base = ...;` and be registered as `add<T>(name)`.
// Refusals are error lines in the log; the refused class stays unknown to the registry.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class DataAsset;

struct MemberInfo {
  std::string name;
  bool isPublic = true;
  bool isField = true;
};

struct TypeInfo {
  /// Small dense id, assigned in registration order from 1 (0: none).
  uint32_t id = 0;
  std::string name;           ///< short class name, e.g. "Core"
  std::string qualifiedName;  ///< "<module>.<name>": unique, stored in content
  std::string module;         ///< the defining module ("Hearthward.Game", "Engine")
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> componentFactory;
  std::function<std::unique_ptr<DataAsset>()> dataAssetFactory;
  std::vector<MemberInfo> members;
  /// Whether a component or data asset is an instance of this class (a cast; for tools and the
  /// registration checks, not for per-frame code). Null for classes that are neither.
  bool (*componentIs)(const Component&) = nullptr;
  bool (*dataAssetIs)(const DataAsset&) = nullptr;

  /// Strictly derived (not itself). Constant time.
  bool derivesFrom(const TypeInfo& other) const { return this != &other && is(other); }
  /// This class or derived from it. Constant time: compares one entry of the ancestor chain.
  bool is(const TypeInfo& other) const { return other.depth() < chain_.size() && chain_[other.depth()] == &other; }
  /// Number of registered ancestors.
  size_t depth() const { return chain_.size() - 1; }
  /// This class and its registered ancestors, root first, this class last: every class that
  /// `is` answers true for.
  const std::vector<const TypeInfo*>& ancestry() const { return chain_; }

  /// A class-level hook by name (letter case ignored) with the given signature; searched on this
  /// class only. Null when absent or of another signature.
  template <class Sig>
  const std::function<Sig>* hook(std::string_view name) const {
    auto it = hooks_.find(name);  // compared in lower case as it stands: no lowered copy
    if (it == hooks_.end()) return nullptr;
    return std::any_cast<std::function<Sig>>(&it->second);
  }
  template <class Sig>
  void addHook(std::string_view name, std::function<Sig> fn) {
    hooks_[lower(name)] = std::move(fn);
  }

  static std::string lower(std::string_view s);

  /// Orders names as their lower-case forms order (ASCII letters), without making those forms:
  /// look-ups by any spelling of a name find its entry.
  struct LowerCaseLess {
    using is_transparent = void;
    static char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    bool operator()(std::string_view a, std::string_view b) const {
      const size_t n = a.size() < b.size() ? a.size() : b.size();
      for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowered(a[i])), y = static_cast<unsigned char>(lowered(b[i]));
        if (x != y) return x < y;
      }
      return a.size() < b.size();
    }
  };

 private:
  friend class TypeRegistry;
  std::map<std::string, std::any, LowerCaseLess> hooks_;  // keys in lower case
  std::vector<const TypeInfo*> chain_;  // root first, this class last
};

/// The registry entry of T once T is registered (null before): what `getComponent<T>` reads
/// instead of casting each component.
template <class T>
struct RegisteredType {
  static inline const TypeInfo* info = nullptr;
};

template <class T>
concept StatesItsBase = requires {
  typename T::Base;
};

/// The base `add<T>` takes when none is given: the `Base` that T states, else none.
template <class T>
struct DefaultBase {
  using type = void;
};
template <StatesItsBase T>
struct DefaultBase<T> {
  using type = typename T::Base;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  std::optional<int64_t> valueOf(std::string_view memberName) const;
  const std::string* nameOf(int64_t value) const;
};

class TypeRegistry {
 public:
  /// The process-wide registry of the program's classes.
  static TypeRegistry& instance();

  /// Registers T with base B (void for none; by default the `Base` that T states, if any).
  /// Returns the entry (the existing one when registered already). A refused class gets a
  /// detached entry that no lookup finds, after an error line naming the reason.
  template <class T, class B = typename DefaultBase<T>::type>
  TypeInfo& add(std::string name, std::string module = "Hearthward") {
    if (const TypeInfo* known = find(typeid(T))) return const_cast<TypeInfo&>(*known);
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<B>) {
      static_assert(std::is_base_of_v<B, T>, "the stated base must be a base class of T");
      base = find(typeid(B));
      if (!base) return refuse(name, "its base " + readableName(typeid(B)) + " is not registered");
    }
    TypeInfo probe;
    probe.name = name;
    probe.module = module;
    probe.type = typeid(T);
    probe.base = base;
    if constexpr (std::is_base_of_v<Component, T>) {
      probe.componentIs = [](const Component& c) {
        if constexpr (std::is_same_v<T, Component>)
          return true;
        else
          return dynamic_cast<const T*>(&c) != nullptr;
      };
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        probe.componentFactory = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (std::is_base_of_v<DataAsset, T>) {
      probe.dataAssetIs = [](const DataAsset& d) {
        if constexpr (std::is_same_v<T, DataAsset>)
          return true;
        else
          return dynamic_cast<const T*>(&d) != nullptr;
      };
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        probe.dataAssetFactory = [] { return std::unique_ptr<DataAsset>(new T()); };
    }
    TypeInfo& t = admit(std::move(probe));
    if (find(typeid(T)) == &t) RegisteredType<T>::info = &t;
    return t;
  }
  /// Registers a class known only by its type index (no factory, no instance checks).
  TypeInfo& addRaw(std::type_index type, std::string name, std::string module, const TypeInfo* base);

  const TypeInfo* find(std::type_index type) const;
  template <class T>
  const TypeInfo* find() const {
    return find(typeid(T));
  }
  /// By short name or qualified name.
  const TypeInfo* findByName(std::string_view name) const;
  /// Every registered class strictly derived from `base`.
  std::vector<const TypeInfo*> derivedFrom(const TypeInfo& base) const;
  std::vector<const TypeInfo*> all() const;

  EnumInfo& addEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, int64_t>> values);
  const EnumInfo* findEnum(std::type_index type) const;
  const EnumInfo* findEnumByName(std::string_view name) const;

 private:
  TypeInfo& refuse(const std::string& name, const std::string& reason);
  static std::string readableName(std::type_index type);
  /// Runs the instance checks and stores the entry, or refuses it.
  TypeInfo& admit(TypeInfo&& entry);
  TypeInfo* store(std::unique_ptr<TypeInfo> entry);

  std::vector<std::unique_ptr<TypeInfo>> refused_;
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

}  // namespace engine
