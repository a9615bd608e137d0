// TypeRegistry: what the game needs of reflection, registered explicitly.
//
// Each registered class has a name, its base class, an optional factory, class-level hooks found
// by name ignoring letter case, and a list of member names. Enumerations register their names and
// values. Registration happens at start-up (usually from static registrar objects); afterwards the
// registry is only read. Nothing is generated at run time.
#pragma once

#include <any>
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
  std::string name;            ///< short class name, e.g. "Core"
  std::string qualifiedName;   ///< "<module>.<name>": unique, stored in content
  std::string module;          ///< the defining module ("Hearthward.Game", "Engine")
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> componentFactory;
  std::function<std::unique_ptr<DataAsset>()> dataAssetFactory;
  std::vector<MemberInfo> members;

  bool derivesFrom(const TypeInfo& other) const;  ///< strictly derived (not itself)
  bool is(const TypeInfo& other) const { return this == &other || derivesFrom(other); }

  /// A class-level hook by name (letter case ignored) with the given signature; searched on this
  /// class only. Null when absent or of another signature.
  template <class Sig>
  const std::function<Sig>* hook(std::string_view name) const {
    auto it = hooks_.find(lower(name));
    if (it == hooks_.end()) return nullptr;
    return std::any_cast<std::function<Sig>>(&it->second);
  }
  template <class Sig>
  void addHook(std::string_view name, std::function<Sig> fn) {
    hooks_[lower(name)] = std::move(fn);
  }

  static std::string lower(std::string_view s);

 private:
  std::map<std::string, std::any> hooks_;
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

  /// Registers T with base B (void for none). Returns the entry (existing when registered already).
  template <class T, class B = void>
  TypeInfo& add(std::string name, std::string module = "Hearthward") {
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<B>) {
      static_assert(std::is_base_of_v<B, T>);
      base = find(typeid(B));
    }
    TypeInfo& t = addRaw(typeid(T), std::move(name), std::move(module), base);
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      if (!t.componentFactory) t.componentFactory = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (std::is_base_of_v<DataAsset, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      if (!t.dataAssetFactory) t.dataAssetFactory = [] { return std::unique_ptr<DataAsset>(new T()); };
    }
    return t;
  }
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
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

}  // namespace engine
