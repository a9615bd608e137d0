// The standard collection layouts as the reference runtime serialises them, for reading and
// writing records that hold them:
//   List<T>            class  System.Collections.Generic.List`1[[T]]   members _items (T[] of the
//                      list's capacity, nulls past the count), _size, _version
//   HashSet<T>         class  System.Collections.Generic.HashSet`1[[T]] in System.Core: Version,
//                      Comparer, Capacity, and Elements (T[]) when the set has buckets
//   Dictionary<K,V>    class  System.Collections.Generic.Dictionary`2[[K],[V]]: Version, Comparer,
//                      HashSize, and KeyValuePairs (KeyValuePair`2[[K],[V]][] of inline pairs with
//                      members key and value) when HashSize is not 0
//   enum values        inline class records named after the enum with one member value__
// Readers check class names and members and ignore the counters and the comparer's content;
// writers give the counters the values a collection built by adding each item once would have.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"

namespace engine::serialization::dotnet {

/// A .NET type as it appears in member types and generic arguments.
struct Type {
  enum class Kind : uint8_t { Primitive, String, Enum, Class, ValueType };
  Kind kind = Kind::Class;
  std::string name;                          // e.g. "System.Int32", "CharacterBodypart"
  std::string library;                       // empty: mscorlib
  PrimitiveType prim = PrimitiveType::None;  // Primitive

  static Type primitive(PrimitiveType p);
  static Type string() { return {Kind::String, "System.String", {}, PrimitiveType::None}; }
  static Type enumeration(std::string name, std::string library) {
    return {Kind::Enum, std::move(name), std::move(library), PrimitiveType::None};
  }
  static Type userClass(std::string name, std::string library) {
    return {Kind::Class, std::move(name), std::move(library), PrimitiveType::None};
  }

  /// "[name, library]" with mscorlib's full name for system types.
  std::string qualified() const;
  /// The type of a member holding one value of this type.
  TypeRef member() const;
  /// The type of a member holding an array of this type (T[]).
  TypeRef arrayMember() const;
  /// The element type info of a BinaryArray of this type.
  TypeRef arrayElement() const;
  /// Name with qualifiers removed, as the reader compares it.
  std::string normalized() const;
};

std::string listName(const Type& element);
std::string hashSetName(const Type& element);
std::string dictionaryName(const Type& key, const Type& value);
std::string keyValuePairName(const Type& key, const Type& value);

/// Bucket count of a hash set or dictionary after `count` single additions to an empty one
/// (0 for none).
int32_t hashSizeAfterAdds(int32_t count);
/// Capacity of a list after `count` single additions to an empty one.
int32_t listCapacityAfterAdds(int32_t count);

// Layouts ---------------------------------------------------------------------------------
// The class types and names of one collection type, built once. Records keep theirs as constants
// (function-local statics), so that no name is built per read or write; a writer refers to a
// layout's class types without copying them, so a layout must outlive the writers that use it.

struct ListLayout {
  explicit ListLayout(Type element);
  Type element;
  ClassType list;             // _items, _size, _version
  TypeRef arrayElement;       // element type info of the _items array (class and value elements)
  std::string emptyArrayKey;  // the one empty array a graph's lists of this type share
  std::string normalized;     // the class name as the reader compares it
};

struct HashSetLayout {
  explicit HashSetLayout(Type element);
  Type element;
  ClassType comparer;
  ClassType empty;   // Version, Comparer, Capacity
  ClassType filled;  // ... and Elements
  TypeRef arrayElement;
  std::string normalized;
};

struct DictionaryLayout {
  DictionaryLayout(Type key, Type value);
  Type key, value;
  ClassType comparer;
  ClassType pair;       // key, value
  TypeRef pairElement;  // element type info of the KeyValuePairs array
  ClassType empty;      // Version, Comparer, HashSize
  ClassType filled;     // ... and KeyValuePairs
  std::string normalized;
  std::string pairNormalized;
};

struct EnumLayout {
  explicit EnumLayout(Type enumType);
  Type type;
  ClassType boxed;  // value__
  std::string normalized;
};

// Writing ---------------------------------------------------------------------------------
// The Type overloads build the layout for each call; the layout overloads are the fast road.

WValue writeList(ObjectWriter& w, const ListLayout& layout, std::span<const WValue> items);
WValue writeStringList(ObjectWriter& w, const ListLayout& layout, std::span<const std::string> items);
WValue writeHashSet(ObjectWriter& w, const HashSetLayout& layout, std::span<const WValue> items);
WValue writeStringHashSet(ObjectWriter& w, const HashSetLayout& layout, std::span<const std::string> items);
WValue writeDictionary(ObjectWriter& w, const DictionaryLayout& layout,
                       std::span<const std::pair<WValue, WValue>> pairs);
WValue writeEnum(ObjectWriter& w, const EnumLayout& layout, int32_t value);

/// List<T>. Items are values of T (texts, primitives, references or inline values).
WValue writeList(ObjectWriter& w, const Type& element, std::vector<WValue> items);
WValue writeStringList(ObjectWriter& w, std::span<const std::string> items);
/// HashSet<T> with the items in the given order.
WValue writeHashSet(ObjectWriter& w, const Type& element, std::vector<WValue> items);
WValue writeStringHashSet(ObjectWriter& w, std::span<const std::string> items);
/// Dictionary<K,V> with the pairs in the given (insertion) order.
WValue writeDictionary(ObjectWriter& w, const Type& key, const Type& value,
                       std::vector<std::pair<WValue, WValue>> pairs);
/// string[] with absent entries as nulls.
WValue writeStringArray(ObjectWriter& w, std::span<const std::optional<std::string>> items);
/// A boxed enum value, for storing inline.
WValue writeEnum(ObjectWriter& w, const Type& enumType, int32_t value);

// Reading ---------------------------------------------------------------------------------
// Each reader fails through `r` when the shape differs; a null collection gives false from the
// Or-null variants and an empty result otherwise.

/// string[]; nullopt for a null array.
std::optional<std::vector<std::optional<std::string>>> readStringArray(ObjectReader& r, const Value& v);
/// List<T>: calls `item` for each of the first _size elements of _items. False for null.
bool readList(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item);
/// List<string>; null entries are kept as absent texts. nullopt for a null list.
std::optional<std::vector<std::optional<std::string>>> readStringList(ObjectReader& r, const Value& v);
/// HashSet<T>: calls `item` for each element. False for null.
bool readHashSet(ObjectReader& r, const Value& v, const Type& element, const std::function<void(const Value&)>& item);
/// HashSet<string>; a null element fails; duplicates are dropped. nullopt for a null set.
std::optional<std::vector<std::string>> readStringHashSet(ObjectReader& r, const Value& v);
/// Dictionary<K,V>: calls `pair` for each key and value in stored order. False for null.
bool readDictionary(ObjectReader& r, const Value& v, const Type& key, const Type& value,
                    const std::function<void(const Value& key, const Value& value)>& pair);
/// An enum value stored as its class record; the underlying type must be Int32.
int32_t readEnum(ObjectReader& r, const Value& v, const Type& enumType);

// The same with layouts (no names built per call).
bool readList(ObjectReader& r, const Value& v, const ListLayout& layout, const std::function<void(const Value&)>& item);
std::optional<std::vector<std::optional<std::string>>> readStringList(ObjectReader& r, const Value& v,
                                                                      const ListLayout& layout);
bool readHashSet(ObjectReader& r, const Value& v, const HashSetLayout& layout,
                 const std::function<void(const Value&)>& item);
std::optional<std::vector<std::string>> readStringHashSet(ObjectReader& r, const Value& v, const HashSetLayout& layout);
bool readDictionary(ObjectReader& r, const Value& v, const DictionaryLayout& layout,
                    const std::function<void(const Value& key, const Value& value)>& pair);
int32_t readEnum(ObjectReader& r, const Value& v, const EnumLayout& layout);

/// Tells the keys already met while a dictionary is read: a plain search while they are few (a
/// saved dictionary is small), a hash set after that.
template <class K>
class KeysSeen {
 public:
  /// False when the key was met before.
  bool insert(const K& key) {
    if (few_.size() < kFew) {
      for (const K& k : few_)
        if (k == key) return false;
      if (few_.empty()) few_.reserve(8);
      few_.push_back(key);
      return true;
    }
    if (many_.empty()) many_.insert(few_.begin(), few_.end());
    return many_.insert(key).second;
  }

 private:
  static constexpr size_t kFew = 32;
  std::vector<K> few_;
  std::unordered_set<K> many_;
};

/// The layouts of the standard element types, built once.
const ListLayout& stringListLayout();
const HashSetLayout& stringHashSetLayout();

}  // namespace engine::serialization::dotnet
