#include "engine/serialization/dotnet_collections.h"

#include <algorithm>
#include <unordered_set>

#include "engine/serialization/type_name.h"

namespace engine::serialization::dotnet {

namespace {

const char* systemName(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean: return "System.Boolean";
    case PrimitiveType::Byte: return "System.Byte";
    case PrimitiveType::Char: return "System.Char";
    case PrimitiveType::Decimal: return "System.Decimal";
    case PrimitiveType::Double: return "System.Double";
    case PrimitiveType::Int16: return "System.Int16";
    case PrimitiveType::Int32: return "System.Int32";
    case PrimitiveType::Int64: return "System.Int64";
    case PrimitiveType::SByte: return "System.SByte";
    case PrimitiveType::Single: return "System.Single";
    case PrimitiveType::TimeSpan: return "System.TimeSpan";
    case PrimitiveType::DateTime: return "System.DateTime";
    case PrimitiveType::UInt16: return "System.UInt16";
    case PrimitiveType::UInt32: return "System.UInt32";
    case PrimitiveType::UInt64: return "System.UInt64";
    default: return "System.Object";
  }
}

constexpr std::string_view kGeneric = "System.Collections.Generic.";

/// The generic type's name as written (assembly-qualified arguments) or as compared (normalized).
std::string generic(std::string_view name, std::initializer_list<const Type*> args, bool normalized = false) {
  std::string s(kGeneric);
  s.append(name);
  s.push_back('[');
  bool first = true;
  for (const Type* t : args) {
    if (!first) s.push_back(',');
    first = false;
    if (normalized) {
      s.push_back('[');
      s.append(t->normalized());
      s.push_back(']');
    } else {
      s.append(t->qualified());
    }
  }
  s.push_back(']');
  return s;
}

/// The comparer object that EqualityComparer<T>.Default serialises as, shared in one graph.
WValue comparer(ObjectWriter& w, const Type& t) {
  std::string name = generic(t.kind == Type::Kind::Enum ? "EnumEqualityComparer`1" : "GenericEqualityComparer`1", {&t});
  if (auto node = w.shared(name)) return ObjectWriter::ref(*node);
  uint32_t type = w.type(ClassType{name, {}, {}});
  auto node = w.object(type, {});
  w.setShared(name, node);
  return ObjectWriter::ref(node);
}

/// The comparer member: any class object or null; its content is not interpreted.
void checkComparer(ObjectReader& r, ClassRef c) {
  const Value& v = r.member(c, "Comparer");
  if (!r.ok() || ObjectReader::isNull(v)) return;
  if (r.className(v).empty()) r.fail("a comparer that is not a class object");
}

WValue elementsArray(ObjectWriter& w, const Type& element, std::vector<WValue> items) {
  if (element.kind == Type::Kind::String) return ObjectWriter::ref(w.stringArray(std::move(items)));
  if (element.kind == Type::Kind::Primitive) return ObjectWriter::ref(w.primitiveArray(element.prim, std::move(items)));
  return ObjectWriter::ref(w.typedArray(element.arrayElement(), std::move(items)));
}

}  // namespace

Type Type::primitive(PrimitiveType p) { return {Kind::Primitive, systemName(p), {}, p}; }

std::string Type::qualified() const { return qualifiedArgument(name, library.empty() ? kMscorlib : library); }

TypeRef Type::member() const {
  switch (kind) {
    case Kind::Primitive: return TypeRef::primitive(prim);
    case Kind::String: return TypeRef::string();
    default: return library.empty() ? TypeRef::systemClass(name) : TypeRef::userClass(name, library);
  }
}

TypeRef Type::arrayMember() const {
  switch (kind) {
    case Kind::Primitive: return TypeRef::primitiveArray(prim);
    case Kind::String: return TypeRef::stringArray();
    default: return library.empty() ? TypeRef::systemClass(name + "[]") : TypeRef::userClass(name + "[]", library);
  }
}

TypeRef Type::arrayElement() const { return member(); }

std::string Type::normalized() const {
  return name.find('[') == std::string::npos ? name : normalizeTypeName(name);
}

std::string listName(const Type& e) { return generic("List`1", {&e}); }
std::string hashSetName(const Type& e) { return generic("HashSet`1", {&e}); }
std::string dictionaryName(const Type& k, const Type& v) { return generic("Dictionary`2", {&k, &v}); }
std::string keyValuePairName(const Type& k, const Type& v) { return generic("KeyValuePair`2", {&k, &v}); }

int32_t hashSizeAfterAdds(int32_t count) {
  static constexpr int32_t kPrimes[] = {3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353,
                                        431, 521, 631, 761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049,
                                        4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519, 21023, 25229, 30293,
                                        36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437, 187751,
                                        225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403, 968897};
  auto getPrime = [](int32_t min) {
    for (int32_t p : kPrimes)
      if (p >= min) return p;
    for (int32_t c = min | 1;; c += 2) {
      bool prime = true;
      for (int32_t d = 3; static_cast<int64_t>(d) * d <= c; d += 2)
        if (c % d == 0) {
          prime = false;
          break;
        }
      if (prime) return c;
    }
  };
  if (count <= 0) return 0;
  int32_t size = getPrime(0);
  while (size < count) size = getPrime(2 * size);
  return size;
}

int32_t listCapacityAfterAdds(int32_t count) {
  if (count <= 0) return 0;
  int32_t cap = 4;
  while (cap < count) cap *= 2;
  return cap;
}

WValue writeList(ObjectWriter& w, const Type& element, std::vector<WValue> items) {
  const auto size = static_cast<int32_t>(items.size());
  WValue array;
  if (size == 0) {
    // An empty list shares its type's one empty array, as the runtime's lists do.
    std::string key = "empty[]" + element.qualified();
    if (auto node = w.shared(key)) {
      array = ObjectWriter::ref(*node);
    } else {
      array = elementsArray(w, element, {});
      w.setShared(key, array.index);
    }
  } else {
    items.resize(static_cast<size_t>(listCapacityAfterAdds(size)), WValue::null());
    if (element.kind == Type::Kind::Primitive)
      for (auto& v : items)
        if (v.kind == WValue::Kind::Null) v = WValue::primitive(element.prim, 0);
    array = elementsArray(w, element, std::move(items));
  }
  uint32_t type = w.type(ClassType{listName(element), {},
                                   {{"_items", element.arrayMember()},
                                    {"_size", TypeRef::primitive(PrimitiveType::Int32)},
                                    {"_version", TypeRef::primitive(PrimitiveType::Int32)}}});
  return ObjectWriter::ref(w.object(type, {array, WValue::int32(size), WValue::int32(size)}));
}

WValue writeStringList(ObjectWriter& w, std::span<const std::string> items) {
  std::vector<WValue> values;
  values.reserve(items.size());
  for (const auto& s : items) values.push_back(w.string(s));
  return writeList(w, Type::string(), std::move(values));
}

WValue writeHashSet(ObjectWriter& w, const Type& element, std::vector<WValue> items) {
  const auto count = static_cast<int32_t>(items.size());
  std::vector<std::pair<std::string, TypeRef>> members = {
      {"Version", TypeRef::primitive(PrimitiveType::Int32)},
      {"Comparer", TypeRef::systemClass(generic(element.kind == Type::Kind::Enum ? "EnumEqualityComparer`1"
                                                                                 : "GenericEqualityComparer`1",
                                                {&element}))},
      {"Capacity", TypeRef::primitive(PrimitiveType::Int32)}};
  std::vector<WValue> values = {WValue::int32(count), comparer(w, element), WValue::int32(hashSizeAfterAdds(count))};
  if (count > 0) {
    members.emplace_back("Elements", element.arrayMember());
    values.push_back(elementsArray(w, element, std::move(items)));
  }
  uint32_t type = w.type(ClassType{hashSetName(element), std::string(kSystemCore), std::move(members)});
  return ObjectWriter::ref(w.object(type, std::move(values)));
}

WValue writeStringHashSet(ObjectWriter& w, std::span<const std::string> items) {
  std::vector<WValue> values;
  values.reserve(items.size());
  for (const auto& s : items) values.push_back(w.string(s));
  return writeHashSet(w, Type::string(), std::move(values));
}

WValue writeDictionary(ObjectWriter& w, const Type& key, const Type& value,
                       std::vector<std::pair<WValue, WValue>> pairs) {
  const auto count = static_cast<int32_t>(pairs.size());
  std::string pairName = keyValuePairName(key, value);
  std::vector<std::pair<std::string, TypeRef>> members = {
      {"Version", TypeRef::primitive(PrimitiveType::Int32)},
      {"Comparer",
       TypeRef::systemClass(generic(key.kind == Type::Kind::Enum ? "EnumEqualityComparer`1" : "GenericEqualityComparer`1",
                                    {&key}))},
      {"HashSize", TypeRef::primitive(PrimitiveType::Int32)}};
  std::vector<WValue> values = {WValue::int32(count), comparer(w, key), WValue::int32(hashSizeAfterAdds(count))};
  if (count > 0) {
    uint32_t pairType = w.type(ClassType{pairName, {}, {{"key", key.member()}, {"value", value.member()}}});
    std::vector<WValue> items;
    items.reserve(pairs.size());
    for (auto& [k, v] : pairs) items.push_back(ObjectWriter::inlined(w.object(pairType, {k, v})));
    members.emplace_back("KeyValuePairs", TypeRef::systemClass(pairName + "[]"));
    values.push_back(ObjectWriter::ref(w.typedArray(TypeRef::systemClass(pairName), std::move(items))));
  }
  uint32_t type = w.type(ClassType{dictionaryName(key, value), {}, std::move(members)});
  return ObjectWriter::ref(w.object(type, std::move(values)));
}

WValue writeStringArray(ObjectWriter& w, std::span<const std::optional<std::string>> items) {
  std::vector<WValue> values;
  values.reserve(items.size());
  for (const auto& s : items) values.push_back(w.nullableString(s));
  return ObjectWriter::ref(w.stringArray(std::move(values)));
}

std::optional<std::vector<std::optional<std::string>>> readStringArray(ObjectReader& r, const Value& v) {
  ArrayRef a = r.asArrayOrNull(v);
  if (!a) return std::nullopt;
  std::vector<std::optional<std::string>> out;
  out.reserve(a.node->count);
  for (const Value& e : r.elements(a)) out.push_back(r.string(e));
  return out;
}

WValue writeEnum(ObjectWriter& w, const Type& enumType, int32_t value) {
  const std::string key = "enum " + enumType.name;
  uint32_t type;
  if (auto cached = w.cachedType(key)) {
    type = *cached;
  } else {
    type = w.type(ClassType{enumType.name, enumType.library, {{"value__", TypeRef::primitive(PrimitiveType::Int32)}}});
    w.cacheType(key, type);
  }
  return ObjectWriter::inlined(w.object(type, {WValue::int32(value)}));
}

bool readList(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item) {
  ClassRef c = r.asClassOrNull(v, generic("List`1", {&element}, true));
  if (!c) return false;
  ArrayRef items = r.asArray(r.member(c, "_items"));
  int32_t size = r.int32(r.member(c, "_size"));
  auto elems = r.elements(items);
  if (!r.ok()) return true;
  if (size < 0 || static_cast<size_t>(size) > elems.size()) {
    r.fail("a list whose size is outside its items");
    return true;
  }
  for (int32_t k = 0; k < size && r.ok(); ++k) item(elems[static_cast<size_t>(k)]);
  return true;
}

std::optional<std::vector<std::optional<std::string>>> readStringList(ObjectReader& r, const Value& v) {
  std::vector<std::optional<std::string>> out;
  if (!readList(r, v, Type::string(), [&](const Value& e) { out.push_back(r.string(e)); })) return std::nullopt;
  return out;
}

bool readHashSet(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item) {
  ClassRef c = r.asClassOrNull(v, generic("HashSet`1", {&element}, true));
  if (!c) return false;
  r.int32(r.member(c, "Version"));
  checkComparer(r, c);
  int32_t capacity = r.int32(r.member(c, "Capacity"));
  if (r.ok() && capacity < 0) r.fail("a set with a negative capacity");
  if (const Value* elements = r.findMember(c, "Elements")) {
    ArrayRef a = r.asArrayOrNull(*elements);
    for (const Value& e : r.elements(a)) {
      if (!r.ok()) break;
      item(e);
    }
  }
  return true;
}

std::optional<std::vector<std::string>> readStringHashSet(ObjectReader& r, const Value& v) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  bool present = readHashSet(r, v, Type::string(), [&](const Value& e) {
    std::string s = r.nonNullString(e);
    if (r.ok() && seen.insert(s).second) out.push_back(std::move(s));
  });
  if (!present) return std::nullopt;
  return out;
}

bool readDictionary(ObjectReader& r, const Value& v, const Type& key, const Type& value,
                    const std::function<void(const Value& key, const Value& value)>& pair) {
  ClassRef c = r.asClassOrNull(v, generic("Dictionary`2", {&key, &value}, true));
  if (!c) return false;
  r.int32(r.member(c, "Version"));
  checkComparer(r, c);
  int32_t hashSize = r.int32(r.member(c, "HashSize"));
  if (!r.ok()) return true;
  if (hashSize < 0) {
    r.fail("a dictionary with a negative hash size");
    return true;
  }
  if (hashSize == 0) return true;
  ArrayRef a = r.asArray(r.member(c, "KeyValuePairs"));
  const std::string pairName = generic("KeyValuePair`2", {&key, &value}, true);
  for (const Value& e : r.elements(a)) {
    ClassRef p = r.asClass(e, pairName);
    const Value& k = r.member(p, "key");
    const Value& val = r.member(p, "value");
    if (!r.ok()) break;
    if (ObjectReader::isNull(k)) {
      r.fail("a dictionary key that is null");
      break;
    }
    pair(k, val);
    if (!r.ok()) break;
  }
  return true;
}

int32_t readEnum(ObjectReader& r, const Value& v, const Type& enumType) {
  ClassRef c = r.asClass(v, enumType.normalized());
  return r.int32(r.member(c, "value__"));
}

}  // namespace engine::serialization::dotnet
