/*
 * Stores one entry per registered class or enumeration and answers look-ups by C++ type or by
 * name. A class passes through admit, which tests a made instance, or comes straight from addRaw;
 * both end in store, which assigns the id, builds the ancestor chain and fills the two maps.
 * Refused classes get an entry kept apart from all of these. Entries are held by unique_ptr, so
 * the raw pointers in maps, chains and callers survive growth of the vectors.
 */
#include "engine/core/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/log.h"

namespace engine {

std::string TypeInfo::lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerCaseLess::lowered(c);
  return out;
}

std::optional<int64_t> EnumInfo::valueOf(std::string_view memberName) const {
  for (auto& [n, v] : values)
    if (n == memberName) return v;
  return std::nullopt;
}

const std::string* EnumInfo::nameOf(int64_t value) const {
  for (auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

// A type already known keeps its first entry; the name, module and base given here are then
// ignored.
TypeInfo& TypeRegistry::addRaw(std::type_index type, std::string name, std::string module, const TypeInfo* base) {
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  auto t = std::make_unique<TypeInfo>();
  t->name = std::move(name);
  t->module = std::move(module);
  t->type = type;
  t->base = base;
  return *store(std::move(t));
}

std::string TypeRegistry::readableName(std::type_index type) {
  int status = 0;
  char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : type.name();
  // The demangled text is malloc'ed and belongs to the caller; it is null on failure, which free
  // accepts.
  std::free(text);
  return out;
}

TypeInfo& TypeRegistry::refuse(const std::string& name, const std::string& reason) {
  log::error("type registry: refused " + name + ": " + reason);
  refused_.push_back(std::make_unique<TypeInfo>());
  refused_.back()->name = name;
  // depth() is the chain's size minus one, so an empty chain would wrap around; holding itself
  // gives the refused entry depth 0. Its id stays 0.
  refused_.back()->chain_.push_back(refused_.back().get());
  return *refused_.back();
}

TypeInfo* TypeRegistry::store(std::unique_ptr<TypeInfo> t) {
  TypeInfo* raw = t.get();
  raw->id = static_cast<uint32_t>(types_.size() + 1);
  raw->qualifiedName = raw->module + "." + raw->name;
  // The base's chain is copied as it stands, so the base must be stored first. With base chain
  // {A}, B gets {A, B}: depth 1, and B.is(A) compares entry 0.
  if (raw->base) raw->chain_ = raw->base->chain_;
  raw->chain_.push_back(raw);
  types_.push_back(std::move(t));
  byType_[raw->type] = raw;
  if (byName_.count(raw->name)) log::warning("type name registered twice: " + raw->name);
  // emplace keeps an existing key: on a clash the short name still finds the first class, and the
  // later one is reached by its qualified name.
  byName_.emplace(raw->name, raw);
  byName_.emplace(raw->qualifiedName, raw);
  return raw;
}

TypeInfo& TypeRegistry::admit(TypeInfo&& entry) {
  // One made instance, checked against every registered class: each class it is an instance of
  // must be the stated base or one of its ancestors.
  std::unique_ptr<Component> component = entry.componentFactory ? entry.componentFactory() : nullptr;
  // A class without a factory yields no instance, so the loop below finds nothing to refuse.
  std::unique_ptr<DataAsset> asset = entry.dataAssetFactory ? entry.dataAssetFactory() : nullptr;
  for (const auto& other : types_) {
    bool instance = (component && other->componentIs && other->componentIs(*component)) ||
                    (asset && other->dataAssetIs && other->dataAssetIs(*asset));
    // If C derives from B and B from A, all but C registered, stating A as C's base is refused at
    // B, since A.is(B) is false.
    if (instance && !(entry.base && entry.base->is(*other)))
      return refuse(entry.name, "it derives from " + other->name + ", which its stated base " +
                                    (entry.base ? entry.base->name : std::string("(none)")) + " does not");
  }
  return *store(std::make_unique<TypeInfo>(std::move(entry)));
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::findByName(std::string_view name) const {
  // Looked up through a kept key (a look-up in play makes no string once the key has room).
  static thread_local std::string key;
  key.assign(name);
  // Letter case counts here, unlike in hook names.
  auto it = byName_.find(key);
  return it == byName_.end() ? nullptr : it->second;
}

// Results come in registration order, so bases precede their derived classes.
std::vector<const TypeInfo*> TypeRegistry::derivedFrom(const TypeInfo& base) const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_)
    if (t->derivesFrom(base)) out.push_back(t.get());
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

EnumInfo& TypeRegistry::addEnum(std::type_index type, std::string name,
                                std::vector<std::pair<std::string, int64_t>> values) {
  if (auto it = enumsByType_.find(type); it != enumsByType_.end()) return *it->second;
  auto e = std::make_unique<EnumInfo>();
  e->name = std::move(name);
  e->values = std::move(values);
  EnumInfo* raw = e.get();
  enums_.push_back(std::move(e));
  enumsByType_[type] = raw;
  return *raw;
}

const EnumInfo* TypeRegistry::findEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

// Scans in registration order; of two enumerations sharing a name, the earlier is returned.
const EnumInfo* TypeRegistry::findEnumByName(std::string_view name) const {
  for (auto& e : enums_)
    if (e->name == name) return e.get();
  return nullptr;
}

}  // namespace engine
