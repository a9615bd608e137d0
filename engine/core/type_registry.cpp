#include "engine/core/type_registry.h"

#include <cctype>

#include "engine/core/log.h"

namespace engine {

bool TypeInfo::derivesFrom(const TypeInfo& other) const {
  for (const TypeInfo* b = base; b; b = b->base)
    if (b == &other) return true;
  return false;
}

std::string TypeInfo::lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

TypeInfo& TypeRegistry::addRaw(std::type_index type, std::string name, std::string module, const TypeInfo* base) {
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  auto t = std::make_unique<TypeInfo>();
  t->name = std::move(name);
  t->module = std::move(module);
  t->qualifiedName = t->module + "." + t->name;
  t->type = type;
  t->base = base;
  TypeInfo* raw = t.get();
  types_.push_back(std::move(t));
  byType_[type] = raw;
  if (byName_.count(raw->name)) log::warning("type name registered twice: " + raw->name);
  byName_.emplace(raw->name, raw);
  byName_.emplace(raw->qualifiedName, raw);
  return *raw;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::findByName(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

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

const EnumInfo* TypeRegistry::findEnumByName(std::string_view name) const {
  for (auto& e : enums_)
    if (e->name == name) return e.get();
  return nullptr;
}

}  // namespace engine
