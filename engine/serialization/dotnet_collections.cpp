/*
 * Turns lists, sets, dictionaries and enum values into class records of an object graph and reads
 * them back item by item. Public writers funnel into the Impl functions, which compute the
 * counters, create the inner arrays and comparer first and then the object that refers to them.
 * Their `stable` flag says whether the layout outlives the writer and may be referred to, or must
 * be copied. Public readers funnel into the Named functions, which match the normalized class
 * name, check the shape and hand over the elements. Errors collect in the ObjectReader, so a
 * caller checks r.ok() as well as the result.
 */
#include "engine/serialization/dotnet_collections.h"

#include <algorithm>
#include <unordered_set>

#include "engine/serialization/type_name.h"

namespace engine::serialization::dotnet {

namespace {

// Supplies the name that Type::primitive stores, which then ends up inside generic class names. A
// value without a case falls back to System.Object, so a new primitive needs its own case here.
const char* systemName(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean:
      return "System.Boolean";
    case PrimitiveType::Byte:
      return "System.Byte";
    case PrimitiveType::Char:
      return "System.Char";
    case PrimitiveType::Decimal:
      return "System.Decimal";
    case PrimitiveType::Double:
      return "System.Double";
    case PrimitiveType::Int16:
      return "System.Int16";
    case PrimitiveType::Int32:
      return "System.Int32";
    case PrimitiveType::Int64:
      return "System.Int64";
    case PrimitiveType::SByte:
      return "System.SByte";
    case PrimitiveType::Single:
      return "System.Single";
    case PrimitiveType::TimeSpan:
      return "System.TimeSpan";
    case PrimitiveType::DateTime:
      return "System.DateTime";
    case PrimitiveType::UInt16:
      return "System.UInt16";
    case PrimitiveType::UInt32:
      return "System.UInt32";
    case PrimitiveType::UInt64:
      return "System.UInt64";
    default:
      return "System.Object";
  }
}

constexpr std::string_view kGeneric = "System.Collections.Generic.";

/// The generic type's name as written (assembly-qualified arguments) or as compared (normalized).
std::string generic(std::string_view name, std::initializer_list<const Type*> args, bool normalized = false) {
  // Each argument sits in its own brackets inside the outer pair. qualified() brings its brackets
  // along, while normalized() returns a bare name and gets them here: a dictionary from String to
  // Int32 compares as System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]].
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

/// The comparer class EqualityComparer<T>.Default serialises as.
std::string comparerName(const Type& t) {
  // Only the kind decides, so an enum passed as another kind would have the wrong comparer class
  // written for it.
  return generic(t.kind == Type::Kind::Enum ? "EnumEqualityComparer`1" : "GenericEqualityComparer`1", {&t});
}

/// Registers a layout's class type: by reference when the layout outlives the writer, else copied.
uint32_t typeOf(ObjectWriter& w, const ClassType& t, bool stable) { return stable ? w.type(&t) : w.type(ClassType(t)); }

/// The comparer object, shared in one graph (its class name is the key).
WValue comparer(ObjectWriter& w, const ClassType& comparerType, bool stable) {
  // The name depends on the element or key type alone, so a HashSet<string> and a
  // Dictionary<string, int> in the same graph refer to one comparer object. The first of them
  // creates it and the others find it here.
  if (auto node = w.shared(comparerType.name)) return ObjectWriter::ref(*node);
  auto node = w.object(typeOf(w, comparerType, stable), {});
  w.setShared(comparerType.name, node);
  return ObjectWriter::ref(node);
}

/// The comparer member: any class object or null; its content is not interpreted.
void checkComparer(ObjectReader& r, ClassRef c) {
  const Value& v = r.member(c, "Comparer");
  // The ok() test comes first so that nothing is concluded from a value obtained after an error.
  if (!r.ok() || ObjectReader::isNull(v)) return;
  if (r.className(v).empty()) r.fail("a comparer that is not a class object");
}

/// T[] of `items` followed by `padding` nulls (zeros for primitives).
WValue elementsArray(ObjectWriter& w, const Type& element, const TypeRef& arrayElement, std::span<const WValue> items,
                     uint32_t padding, bool stable) {
  // Strings and primitives have array forms of their own that carry no element type info;
  // `arrayElement` is used only for the remaining kinds.
  if (element.kind == Type::Kind::String) return ObjectWriter::ref(w.stringArray(items, padding));
  if (element.kind == Type::Kind::Primitive) return ObjectWriter::ref(w.primitiveArray(element.prim, items, padding));
  // Passes the address of the layout's type info, which is why the layout must outlive the writer
  // on this path.
  if (stable) return ObjectWriter::ref(w.typedArray(&arrayElement, items, padding));
  // The copying overload is given no padding count, so the nulls are appended by hand: 5 items
  // with a padding of 3 become 8 entries.
  std::vector<WValue> all(items.begin(), items.end());
  all.resize(all.size() + padding, WValue::null());
  return ObjectWriter::ref(w.typedArray(arrayElement, all));
}

/// The shared empty array of a list's element type.
WValue emptyArray(ObjectWriter& w, const ListLayout& l, bool stable) {
  // An empty list shares its type's one empty array, as the runtime's lists do.
  if (auto node = w.shared(l.emptyArrayKey)) return ObjectWriter::ref(*node);
  WValue array = elementsArray(w, l.element, l.arrayElement, {}, 0, stable);
  // Keyed by the qualified element type, so empty lists of different element types never share an
  // array. The index is enough, because later lookups rebuild the reference from it.
  w.setShared(l.emptyArrayKey, array.index);
  return array;
}

/// The list object around its items array.
WValue listObject(ObjectWriter& w, const ListLayout& l, WValue array, int32_t size, bool stable) {
  // The values must follow the member order of ListLayout: _items, _size, _version. The size
  // serves as the version too, since each add counts as one change.
  return ObjectWriter::ref(w.object(typeOf(w, l.list, stable), {array, WValue::int32(size), WValue::int32(size)}));
}

// Pads the items array to the capacity a growing list would have: 5 items give a capacity of 8 and
// so 3 empty slots, while 4 items fill theirs exactly. An empty list has capacity 0 and takes the
// shared empty array instead.
WValue writeListImpl(ObjectWriter& w, const ListLayout& l, std::span<const WValue> items, bool stable) {
  const auto size = static_cast<int32_t>(items.size());
  if (size == 0) return listObject(w, l, emptyArray(w, l, stable), 0, stable);
  const auto padding = static_cast<uint32_t>(listCapacityAfterAdds(size) - size);
  return listObject(w, l, elementsArray(w, l.element, l.arrayElement, items, padding, stable), size, stable);
}

// Takes the elements either as values or, when `texts` is not null, as strings that go straight
// into a string array; `items` is then ignored. Repeated items are not removed: they would be
// stored twice and counted in both the version and the capacity.
WValue writeHashSetImpl(ObjectWriter& w, const HashSetLayout& l, std::span<const WValue> items,
                        const std::span<const std::string>* texts, bool stable) {
  const auto count = static_cast<int32_t>(texts ? texts->size() : items.size());
  const WValue version = WValue::int32(count), cmp = comparer(w, l.comparer, stable),
               capacity = WValue::int32(hashSizeAfterAdds(count));
  // Without buckets the record has no Elements member at all, hence a separate class type with
  // three members. The reader relies on the same rule: capacity 0 means no stored elements.
  if (count == 0) return ObjectWriter::ref(w.object(typeOf(w, l.empty, stable), {version, cmp, capacity}));
  WValue elements =
      texts ? ObjectWriter::ref(w.stringArray(*texts)) : elementsArray(w, l.element, l.arrayElement, items, 0, stable);
  // Elements comes last because HashSetLayout appends it after the three members shared with the
  // empty form.
  return ObjectWriter::ref(w.object(typeOf(w, l.filled, stable), {version, cmp, capacity, elements}));
}

// Has the same two forms as a hash set: no pairs gives HashSize 0 and no KeyValuePairs member,
// while 4 pairs give HashSize 7 and an array of 4. Keys are not checked for duplicates or nulls
// here, though readDictionary refuses a null key.
WValue writeDictionaryImpl(ObjectWriter& w, const DictionaryLayout& l, std::span<const std::pair<WValue, WValue>> pairs,
                           bool stable) {
  const auto count = static_cast<int32_t>(pairs.size());
  const WValue version = WValue::int32(count), cmp = comparer(w, l.comparer, stable),
               hashSize = WValue::int32(hashSizeAfterAdds(count));
  if (count == 0) return ObjectWriter::ref(w.object(typeOf(w, l.empty, stable), {version, cmp, hashSize}));
  // Registered once before the loop; inside it, the copying path would copy and register the
  // pair's class type for every pair.
  const uint32_t pairType = typeOf(w, l.pair, stable);
  // The pairs are objects of their own; their references go into the array, built in place.
  std::vector<WValue> items;
  items.reserve(pairs.size());
  for (const auto& [k, v] : pairs) items.push_back(ObjectWriter::inlined(w.object(pairType, {k, v})));
  WValue array = stable ? ObjectWriter::ref(w.typedArray(&l.pairElement, items))
                        : ObjectWriter::ref(w.typedArray(l.pairElement, items));
  return ObjectWriter::ref(w.object(typeOf(w, l.filled, stable), {version, cmp, hashSize, array}));
}

}  // namespace

Type Type::primitive(PrimitiveType p) { return {Kind::Primitive, systemName(p), {}, p}; }

std::string Type::qualified() const { return qualifiedArgument(name, library.empty() ? kMscorlib : library); }

// An empty library marks a system type, so the library and not the kind decides between a system
// and a user class. Enums and value types take the default branch like classes.
TypeRef Type::member() const {
  switch (kind) {
    case Kind::Primitive:
      return TypeRef::primitive(prim);
    case Kind::String:
      return TypeRef::string();
    default:
      return library.empty() ? TypeRef::systemClass(name) : TypeRef::userClass(name, library);
  }
}

// Mirrors member() for T[]: the array's class name is the element's name with [] appended, and it
// belongs to the same library.
TypeRef Type::arrayMember() const {
  switch (kind) {
    case Kind::Primitive:
      return TypeRef::primitiveArray(prim);
    case Kind::String:
      return TypeRef::stringArray();
    default:
      return library.empty() ? TypeRef::systemClass(name + "[]") : TypeRef::userClass(name + "[]", library);
  }
}

TypeRef Type::arrayElement() const { return member(); }

// A name without a bracket has no generic arguments and so no qualifiers to strip; the parse is
// skipped for it.
std::string Type::normalized() const { return name.find('[') == std::string::npos ? name : normalizeTypeName(name); }

// These four names carry assembly-qualified arguments and are meant for writing. The readers
// compare the normalized form, so passing one of these to a Named reader would not match.
std::string listName(const Type& e) { return generic("List`1", {&e}); }
std::string hashSetName(const Type& e) { return generic("HashSet`1", {&e}); }
std::string dictionaryName(const Type& k, const Type& v) { return generic("Dictionary`2", {&k, &v}); }
std::string keyValuePairName(const Type& k, const Type& v) { return generic("KeyValuePair`2", {&k, &v}); }

// Replays the growth of a table that starts at 3 buckets and, when full, moves to the first listed
// prime not below twice its size: 3, 7, 17, 37, 89 and so on. Ten items therefore give 17, and
// three still fit in 3.
int32_t hashSizeAfterAdds(int32_t count) {
  // Must stay in ascending order, because getPrime takes the first entry that is large enough.
  static constexpr int32_t kPrimes[] = {
      3,      7,      11,     17,     23,     29,     37,     47,     59,    71,     89,     107,    131,
      163,    197,    239,    293,    353,    431,    521,    631,    761,   919,    1103,   1327,   1597,
      1931,   2333,   2801,   3371,   4049,   4861,   5839,   7013,   8419,  10103,  12143,  14591,  17519,
      21023,  25229,  30293,  36353,  43627,  52361,  62851,  75431,  90523, 108631, 130363, 156437, 187751,
      225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403, 968897};
  auto getPrime = [](int32_t min) {
    for (int32_t p : kPrimes)
      if (p >= min) return p;
    // Past the end of the table, primes are found by trial division. Starting from an odd number
    // and stepping by 2 leaves out even candidates, so only odd divisors need testing. The first
    // size to get here follows 672827, whose double exceeds the last entry.
    for (int32_t c = min | 1;; c += 2) {
      bool prime = true;
      // The square is computed in 64 bits, since d * d could overflow 32 bits when c is close to
      // the largest int32_t.
      for (int32_t d = 3; static_cast<int64_t>(d) * d <= c; d += 2)
        if (c % d == 0) {
          prime = false;
          break;
        }
      if (prime) return c;
    }
  };
  // Zero means that no buckets were ever allocated; the writers then choose the record without
  // elements.
  if (count <= 0) return 0;
  int32_t size = getPrime(0);
  while (size < count) size = getPrime(2 * size);
  return size;
}

// Capacity starts at 4 with the first add and doubles when full: 1 to 4 items give 4, 5 to 8 give
// 8, 9 give 16.
int32_t listCapacityAfterAdds(int32_t count) {
  if (count <= 0) return 0;
  int32_t cap = 4;
  while (cap < count) cap *= 2;
  return cap;
}

// Layouts ---------------------------------------------------------------------------------

ListLayout::ListLayout(Type e)
    : element(std::move(e)),
      list{listName(element),
           {},
           {{"_items", element.arrayMember()},
            {"_size", TypeRef::primitive(PrimitiveType::Int32)},
            {"_version", TypeRef::primitive(PrimitiveType::Int32)}}},
      arrayElement(element.arrayElement()),
      emptyArrayKey("empty[]" + element.qualified()),
      normalized(generic("List`1", {&element}, true)) {}

// Members are initialised in the order the struct declares them, not the order written here.
// `element` must stay first, because `e` has been moved from and every other name is built from
// `element`; `comparer` must precede `empty`, which uses its name.
HashSetLayout::HashSetLayout(Type e)
    : element(std::move(e)),
      comparer{comparerName(element), {}, {}},
      empty{hashSetName(element),
            std::string(kSystemCore),
            {{"Version", TypeRef::primitive(PrimitiveType::Int32)},
             {"Comparer", TypeRef::systemClass(comparer.name)},
             {"Capacity", TypeRef::primitive(PrimitiveType::Int32)}}},
      filled(empty),
      arrayElement(element.arrayElement()),
      normalized(generic("HashSet`1", {&element}, true)) {
  // Added after `filled` was copied from `empty`, so the first three members agree in both forms
  // and `empty` stays without it.
  filled.members.emplace_back("Elements", element.arrayMember());
}

// The declaration order in the struct matters here as well: `pair` needs `key` and `value`,
// `pairElement` needs the name of `pair`, and `filled` copies `empty`. The comparer depends on the
// key type only.
DictionaryLayout::DictionaryLayout(Type k, Type v)
    : key(std::move(k)),
      value(std::move(v)),
      comparer{comparerName(key), {}, {}},
      pair{keyValuePairName(key, value), {}, {{"key", key.member()}, {"value", value.member()}}},
      pairElement(TypeRef::systemClass(pair.name)),
      empty{dictionaryName(key, value),
            {},
            {{"Version", TypeRef::primitive(PrimitiveType::Int32)},
             {"Comparer", TypeRef::systemClass(comparer.name)},
             {"HashSize", TypeRef::primitive(PrimitiveType::Int32)}}},
      filled(empty),
      normalized(generic("Dictionary`2", {&key, &value}, true)),
      pairNormalized(generic("KeyValuePair`2", {&key, &value}, true)) {
  // Appended last, matching the order in which writeDictionaryImpl passes its values. The member's
  // type is the array of pairs, whereas `pairElement` names a single pair.
  filled.members.emplace_back("KeyValuePairs", TypeRef::systemClass(pair.name + "[]"));
}

// The single member is declared as Int32, so enums with another underlying type do not fit this
// layout.
EnumLayout::EnumLayout(Type t)
    : type(std::move(t)),
      boxed{type.name, type.library, {{"value__", TypeRef::primitive(PrimitiveType::Int32)}}},
      normalized(type.normalized()) {}

// Built at the first call and kept until the program ends, which lets writers hold pointers into
// it.
const ListLayout& stringListLayout() {
  static const ListLayout layout(Type::string());
  return layout;
}

const HashSetLayout& stringHashSetLayout() {
  static const HashSetLayout layout(Type::string());
  return layout;
}

// Writing ---------------------------------------------------------------------------------

WValue writeList(ObjectWriter& w, const ListLayout& l, std::span<const WValue> items) {
  return writeListImpl(w, l, items, true);
}

// The layout is a temporary that is gone when this returns, so `stable` must be false; otherwise
// the writer would keep pointers into a destroyed object. The Type overloads for sets and
// dictionaries do the same.
WValue writeList(ObjectWriter& w, const Type& element, std::vector<WValue> items) {
  return writeListImpl(w, ListLayout(element), items, false);
}

// Writes a string array whatever the layout's element type is, so `l` must be a layout for
// strings. Capacity and padding follow writeListImpl, but no WValue is built per text.
WValue writeStringList(ObjectWriter& w, const ListLayout& l, std::span<const std::string> items) {
  const auto size = static_cast<int32_t>(items.size());
  if (size == 0) return listObject(w, l, emptyArray(w, l, true), 0, true);
  const auto padding = static_cast<uint32_t>(listCapacityAfterAdds(size) - size);
  return listObject(w, l, ObjectWriter::ref(w.stringArray(items, padding)), size, true);
}

WValue writeStringList(ObjectWriter& w, std::span<const std::string> items) {
  return writeStringList(w, stringListLayout(), items);
}

WValue writeHashSet(ObjectWriter& w, const HashSetLayout& l, std::span<const WValue> items) {
  return writeHashSetImpl(w, l, items, nullptr, true);
}

WValue writeHashSet(ObjectWriter& w, const Type& element, std::vector<WValue> items) {
  return writeHashSetImpl(w, HashSetLayout(element), items, nullptr, false);
}

// As with writeStringList, the layout must be one for strings. A non-null `texts` selects the
// string path, even for an empty span.
WValue writeStringHashSet(ObjectWriter& w, const HashSetLayout& l, std::span<const std::string> items) {
  return writeHashSetImpl(w, l, {}, &items, true);
}

WValue writeStringHashSet(ObjectWriter& w, std::span<const std::string> items) {
  return writeStringHashSet(w, stringHashSetLayout(), items);
}

WValue writeDictionary(ObjectWriter& w, const DictionaryLayout& l, std::span<const std::pair<WValue, WValue>> pairs) {
  return writeDictionaryImpl(w, l, pairs, true);
}

WValue writeDictionary(ObjectWriter& w, const Type& key, const Type& value,
                       std::vector<std::pair<WValue, WValue>> pairs) {
  return writeDictionaryImpl(w, DictionaryLayout(key, value), pairs, false);
}

WValue writeStringArray(ObjectWriter& w, std::span<const std::optional<std::string>> items) {
  return ObjectWriter::ref(w.stringArray(items));
}

// Null entries stay in place as absent texts, so positions in the result match those in the stored
// array.
std::optional<std::vector<std::optional<std::string>>> readStringArray(ObjectReader& r, const Value& v) {
  ArrayRef a = r.asArrayOrNull(v);
  if (!a) return std::nullopt;
  std::vector<std::optional<std::string>> out;
  out.reserve(a.node->count);
  for (const Value& e : r.elements(a)) out.push_back(r.string(e));
  return out;
}

WValue writeEnum(ObjectWriter& w, const EnumLayout& l, int32_t value) {
  return ObjectWriter::inlined(w.object(w.type(&l.boxed), {WValue::int32(value)}));
}

// The class type is registered with the first value of this enum and looked up by name for later
// ones, so a collection of many enum values does not register it again for each.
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

namespace {

// Returns false only when `v` yields no list object. After a later error it still returns true, so
// true alone does not mean that the list was read.
bool readListNamed(ObjectReader& r, const Value& v, std::string_view name,
                   const std::function<void(const Value&)>& item) {
  ClassRef c = r.asClassOrNull(v, name);
  if (!c) return false;
  ArrayRef items = r.asArray(r.member(c, "_items"));
  int32_t size = r.int32(r.member(c, "_size"));
  auto elems = r.elements(items);
  // One test covers the three reads above; the size and elements are not used before it.
  if (!r.ok()) return true;
  // The negative test must come first, as the cast would turn -1 into a huge number. With 8 stored
  // items, sizes 0 to 8 are accepted and 9 fails; the slots past the size are capacity padding and
  // are never passed on.
  if (size < 0 || static_cast<size_t>(size) > elems.size()) {
    r.fail("a list whose size is outside its items");
    return true;
  }
  // `item` may itself report an error through `r`, which ends the loop before the next element.
  for (int32_t k = 0; k < size && r.ok(); ++k) item(elems[static_cast<size_t>(k)]);
  return true;
}

// Follows readListNamed but collects the texts directly. After an error the result is a present
// vector holding what was read so far, not nullopt, so the two outcomes can be told apart.
std::optional<std::vector<std::optional<std::string>>> readStringListNamed(ObjectReader& r, const Value& v,
                                                                           std::string_view name) {
  std::vector<std::optional<std::string>> out;
  ClassRef c = r.asClassOrNull(v, name);
  if (!c) return std::nullopt;
  ArrayRef items = r.asArray(r.member(c, "_items"));
  int32_t size = r.int32(r.member(c, "_size"));
  auto elems = r.elements(items);
  if (!r.ok()) return out;
  if (size < 0 || static_cast<size_t>(size) > elems.size()) {
    r.fail("a list whose size is outside its items");
    return out;
  }
  // Reserved only after the range check, so a damaged size cannot ask for more room than there are
  // stored elements.
  out.reserve(static_cast<size_t>(size));
  for (int32_t k = 0; k < size && r.ok(); ++k) out.push_back(r.string(elems[static_cast<size_t>(k)]));
  return out;
}

bool readHashSetNamed(ObjectReader& r, const Value& v, std::string_view name,
                      const std::function<void(const Value&)>& item) {
  ClassRef c = r.asClassOrNull(v, name);
  if (!c) return false;
  // The value is dropped, as any version is accepted; the call only makes the reader look at the
  // member as an Int32.
  r.int32(r.member(c, "Version"));
  checkComparer(r, c);
  int32_t capacity = r.int32(r.member(c, "Capacity"));
  if (!r.ok()) return true;
  // Beyond this, only zero or not zero matters. The capacity is not compared with the number of
  // elements.
  if (capacity < 0) {
    r.fail("a set with a negative capacity");
    return true;
  }
  // A set with buckets stores its elements; one without stores none. Anything else (a renamed or
  // missing Elements, elements beside a capacity of 0) cannot be vouched for.
  const Value* elements = r.findMember(c, "Elements");
  if (capacity == 0) {
    // An absent, null or zero-length Elements is accepted beside capacity 0; only stored elements
    // make it an error.
    if (elements && !ObjectReader::isNull(*elements) && !r.elements(r.asArray(*elements)).empty())
      r.fail("a set whose capacity is 0 but that stores elements");
    return true;
  }
  if (!elements) {
    r.fail("a set whose capacity says it has buckets but that stores no Elements");
    return true;
  }
  ArrayRef a = r.asArray(*elements);
  for (const Value& e : r.elements(a)) {
    // Tested before each call, so neither an error from `item` nor one from fetching the array
    // lets another element through.
    if (!r.ok()) break;
    item(e);
  }
  return true;
}

// Keeps the first occurrence of each text, in stored order. After an error the texts collected so
// far are still returned, so the caller must check r.ok().
std::optional<std::vector<std::string>> readStringHashSetNamed(ObjectReader& r, const Value& v, std::string_view name) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;  // filled once the set is no longer small
  bool present = readHashSetNamed(r, v, name, [&](const Value& e) {
    std::string s = r.nonNullString(e);
    if (!r.ok()) return;
    // Duplicates are dropped; a saved set is small, so a plain search does until it is not.
    if (out.size() < 32) {
      if (std::find(out.begin(), out.end(), s) != out.end()) return;
    } else {
      // Runs once, when the 33rd element arrives at the latest start: `out` then holds 32 distinct
      // texts, which are copied over so that `seen` knows them. From there on each new text goes
      // into both containers.
      if (seen.empty()) seen.insert(out.begin(), out.end());
      if (!seen.insert(s).second) return;
    }
    out.push_back(std::move(s));
  });
  if (!present) return std::nullopt;
  return out;
}

// Passes the pairs on in stored order and does not look for repeated keys; a caller that cares can
// track them with KeysSeen. As with lists, true means only that the value was not null.
bool readDictionaryNamed(ObjectReader& r, const Value& v, std::string_view name, std::string_view pairName,
                         const std::function<void(const Value& key, const Value& value)>& pair) {
  ClassRef c = r.asClassOrNull(v, name);
  if (!c) return false;
  r.int32(r.member(c, "Version"));
  checkComparer(r, c);
  int32_t hashSize = r.int32(r.member(c, "HashSize"));
  if (!r.ok()) return true;
  if (hashSize < 0) {
    r.fail("a dictionary with a negative hash size");
    return true;
  }
  if (hashSize == 0) {
    // The reference reader ignores pairs beside a hash size of 0: such a file cannot be vouched for.
    if (const Value* pairs = r.findMember(c, "KeyValuePairs");
        pairs && !ObjectReader::isNull(*pairs) && !r.elements(r.asArray(*pairs)).empty())
      r.fail("a dictionary whose hash size is 0 but that stores pairs");
    return true;
  }
  ArrayRef a = r.asArray(r.member(c, "KeyValuePairs"));
  for (const Value& e : r.elements(a)) {
    // Each pair's class name is checked too, so an array of other objects is refused. The single
    // ok() test below covers this and both member reads.
    ClassRef p = r.asClass(e, pairName);
    const Value& k = r.member(p, "key");
    const Value& val = r.member(p, "value");
    if (!r.ok()) break;
    // A .NET dictionary cannot hold a null key, so this is treated as damage. A null value is
    // passed on for the callback to judge.
    if (ObjectReader::isNull(k)) {
      r.fail("a dictionary key that is null");
      break;
    }
    pair(k, val);
    // Stops as soon as the callback reports an error, before another pair is looked at.
    if (!r.ok()) break;
  }
  return true;
}

}  // namespace

// Builds the normalized name on every call; the overload with a layout has it ready.
bool readList(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item) {
  return readListNamed(r, v, generic("List`1", {&element}, true), item);
}

bool readList(ObjectReader& r, const Value& v, const ListLayout& l, const std::function<void(const Value&)>& item) {
  return readListNamed(r, v, l.normalized, item);
}

std::optional<std::vector<std::optional<std::string>>> readStringList(ObjectReader& r, const Value& v) {
  return readStringListNamed(r, v, stringListLayout().normalized);
}

std::optional<std::vector<std::optional<std::string>>> readStringList(ObjectReader& r, const Value& v,
                                                                      const ListLayout& l) {
  return readStringListNamed(r, v, l.normalized);
}

bool readHashSet(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item) {
  return readHashSetNamed(r, v, generic("HashSet`1", {&element}, true), item);
}

bool readHashSet(ObjectReader& r, const Value& v, const HashSetLayout& l,
                 const std::function<void(const Value&)>& item) {
  return readHashSetNamed(r, v, l.normalized, item);
}

std::optional<std::vector<std::string>> readStringHashSet(ObjectReader& r, const Value& v) {
  return readStringHashSetNamed(r, v, stringHashSetLayout().normalized);
}

std::optional<std::vector<std::string>> readStringHashSet(ObjectReader& r, const Value& v, const HashSetLayout& l) {
  return readStringHashSetNamed(r, v, l.normalized);
}

// Two names are needed: one for the dictionary's class and one for the class of each stored pair.
// Both use the normalized form.
bool readDictionary(ObjectReader& r, const Value& v, const Type& key, const Type& value,
                    const std::function<void(const Value& key, const Value& value)>& pair) {
  return readDictionaryNamed(r, v, generic("Dictionary`2", {&key, &value}, true),
                             generic("KeyValuePair`2", {&key, &value}, true), pair);
}

bool readDictionary(ObjectReader& r, const Value& v, const DictionaryLayout& l,
                    const std::function<void(const Value& key, const Value& value)>& pair) {
  return readDictionaryNamed(r, v, l.normalized, l.pairNormalized, pair);
}

// Expects a class record rather than a bare number and returns the stored Int32 as it is. Whether
// the number is a defined value of the enum is not checked, so the caller must do that before
// relying on it.
int32_t readEnum(ObjectReader& r, const Value& v, const Type& enumType) {
  ClassRef c = r.asClass(v, enumType.normalized());
  return r.int32(r.member(c, "value__"));
}

int32_t readEnum(ObjectReader& r, const Value& v, const EnumLayout& l) {
  ClassRef c = r.asClass(v, l.normalized);
  return r.int32(r.member(c, "value__"));
}

}  // namespace engine::serialization::dotnet
