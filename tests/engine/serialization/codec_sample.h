// A record that holds one of every shape the save files use, with its writer and binder, shared
// by the codec tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/dotnet_collections.h"
#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"

namespace engine::serialization::testing {

// The library name that the written classes carry. readSample passes an empty library for its
// types and still reads the result, so reading does not depend on this text.
inline constexpr const char* kSampleLibrary = "SampleModule, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";

// Compares by value, which lets the comparison of whole samples reach into the item list.
struct SampleItem {
  int32_t itemId = 0;
  int32_t quantity = 0;
  bool operator==(const SampleItem&) const = default;
};

// The default values are the test data: a test writes Sample{} and expects to read an equal one
// back. The collections are vectors, also for the sets and maps, so equality covers the order of
// their entries as well.
struct Sample {
  std::optional<std::string> name = "Apathy";
  // Stays null, so the null string is covered as a direct member too.
  std::optional<std::string> nothing;
  bool flag = true;
  int32_t count = -7;
  // Above 2147483647, so reading it as a signed 32-bit number would give a negative value.
  uint32_t id = 4000000000u;
  // Needs more than 32 bits, so a cut to the low half would show.
  int64_t big = -1234567890123ll;
  // 0.3 has no exact binary form, so it compares equal only if all the bits of the double survive.
  // The float below, 1.25, is exact.
  double ratio = 0.3;
  float scale = 1.25f;
  // Holds nulls at the front and in the middle next to an empty string, since the two must stay
  // different after a round trip.
  std::vector<std::optional<std::string>> slots = {std::nullopt, "Apathy", std::nullopt, std::nullopt, "", "Calm"};
  std::vector<std::optional<std::string>> names = {"Immured Vault", "Apathy", "Suspense Fields"};
  std::vector<std::optional<std::string>> emptyA;
  std::vector<std::optional<std::string>> emptyB;
  std::vector<std::string> set = {"Apathy", "Calm"};
  std::vector<std::string> emptySet;
  std::vector<std::pair<std::string, int32_t>> map = {{"Immured Vault", 0}, {"Mushroom Grove", 4}};
  // The keys are the numbers of an enum. They are written as enum values, not as plain integers.
  std::vector<std::pair<int32_t, uint32_t>> gear = {{0, 0}, {2, 88}, {12, 89}};
  std::vector<SampleItem> items = {{5, 3}, {0, 0}, {9, 12}};
  bool operator==(const Sample&) const = default;
};

// Writer and reader both take the enum type from here so that its name agrees, but the writer
// gives the real library and the reader an empty one.
inline dotnet::Type sampleEnumType(const std::string& lib) { return dotnet::Type::enumeration("SamplePart", lib); }

// Builds the parts first and the root object last, because the root refers to them by the values
// that the writer's calls return. A new member of Sample needs a value and a type here, and a
// matching read in readSample.
inline std::vector<uint8_t> writeSample(const Sample& s, const std::string& lib = kSampleLibrary) {
  using dotnet::Type;
  ObjectWriter w;
  const Type str = Type::string();
  const Type item = Type::userClass("SampleItem", lib);
  const Type part = sampleEnumType(lib);
  const Type i32 = Type::primitive(PrimitiveType::Int32);
  const Type u32 = Type::primitive(PrimitiveType::UInt32);
  // Registered once, and every item object names it by this id. The values given for an item must
  // follow the same order, itemId and then quantity.
  uint32_t itemType = w.type(ClassType{
      "SampleItem",
      lib,
      {{"itemId", TypeRef::primitive(PrimitiveType::Int32)}, {"quantity", TypeRef::primitive(PrimitiveType::Int32)}}});
  // Writes a list of strings that keeps null entries apart from empty ones.
  auto list = [&](const std::vector<std::optional<std::string>>& v) {
    std::vector<WValue> items;
    for (const auto& e : v) items.push_back(w.nullableString(e));
    return dotnet::writeList(w, str, std::move(items));
  };
  // The slots are a plain string array and not a list object, so they skip the helper above.
  std::vector<WValue> slots;
  for (const auto& e : s.slots) slots.push_back(w.nullableString(e));
  std::vector<std::pair<WValue, WValue>> map;
  // Keys go through string() and not nullableString(), as a dictionary key cannot be null. The
  // reader insists on the same with nonNullString().
  for (const auto& [k, v] : s.map) map.emplace_back(w.string(k), WValue::int32(v));
  std::vector<std::pair<WValue, WValue>> gear;
  for (const auto& [k, v] : s.gear) gear.emplace_back(dotnet::writeEnum(w, part, k), WValue::uint32(v));
  std::vector<WValue> items;
  // Each item becomes an object of its own, and the list holds only references to them.
  for (const auto& it : s.items)
    items.push_back(ObjectWriter::ref(w.object(itemType, {WValue::int32(it.itemId), WValue::int32(it.quantity)})));

  // Names and types of the root's members, in the order of the values below. The hash sets are
  // declared as user classes with a library name because HashSet lives in System.Core, while List
  // and Dictionary belong to the core library and need none.
  uint32_t root =
      w.type(ClassType{"Sample.CodecSample",
                       lib,
                       {{"name", TypeRef::string()},
                        {"nothing", TypeRef::string()},
                        {"flag", TypeRef::primitive(PrimitiveType::Boolean)},
                        {"count", TypeRef::primitive(PrimitiveType::Int32)},
                        {"id", TypeRef::primitive(PrimitiveType::UInt32)},
                        {"big", TypeRef::primitive(PrimitiveType::Int64)},
                        {"ratio", TypeRef::primitive(PrimitiveType::Double)},
                        {"scale", TypeRef::primitive(PrimitiveType::Single)},
                        {"slots", TypeRef::stringArray()},
                        {"names", TypeRef::systemClass(dotnet::listName(str))},
                        {"emptyA", TypeRef::systemClass(dotnet::listName(str))},
                        {"emptyB", TypeRef::systemClass(dotnet::listName(str))},
                        {"set", TypeRef::userClass(dotnet::hashSetName(str), std::string(kSystemCore))},
                        {"emptySet", TypeRef::userClass(dotnet::hashSetName(str), std::string(kSystemCore))},
                        {"map", TypeRef::systemClass(dotnet::dictionaryName(str, i32))},
                        {"gear", TypeRef::systemClass(dotnet::dictionaryName(part, u32))},
                        {"items", TypeRef::systemClass(dotnet::listName(item))}}});
  // One value for each member declared above, matched by position alone, so both lists must change
  // together. Braced initialisers run from left to right, so the writer is called in this order as
  // well.
  std::vector<WValue> members = {w.nullableString(s.name),
                                 w.nullableString(s.nothing),
                                 WValue::boolean(s.flag),
                                 WValue::int32(s.count),
                                 WValue::uint32(s.id),
                                 WValue::int64(s.big),
                                 WValue::float64(s.ratio),
                                 WValue::single(s.scale),
                                 ObjectWriter::ref(w.stringArray(std::move(slots))),
                                 list(s.names),
                                 list(s.emptyA),
                                 list(s.emptyB),
                                 dotnet::writeStringHashSet(w, s.set),
                                 dotnet::writeStringHashSet(w, s.emptySet),
                                 dotnet::writeDictionary(w, str, i32, std::move(map)),
                                 dotnet::writeDictionary(w, part, u32, std::move(gear)),
                                 dotnet::writeList(w, item, std::move(items))};
  return w.finish(w.object(root, std::move(members)));
}

/// Binds a sample; the reader's state tells whether it was readable.
inline Sample readSample(ObjectReader& r) {
  using dotnet::Type;
  // Starts out with the default test data, not empty. Members that are appended to are therefore
  // cleared first, or the three default items would be followed by the three that were read.
  Sample s;
  const Type str = Type::string();
  const Type i32 = Type::primitive(PrimitiveType::Int32);
  const Type u32 = Type::primitive(PrimitiveType::UInt32);
  // Gives the expected class name, so a stream whose root is another class does not pass as a
  // sample.
  ClassRef c = r.asClass(r.root(), "Sample.CodecSample");
  s.name = r.string(r.member(c, "name"));
  s.nothing = r.string(r.member(c, "nothing"));
  s.flag = r.boolean(r.member(c, "flag"));
  s.count = r.int32(r.member(c, "count"));
  s.id = r.uint32(r.member(c, "id"));
  s.big = r.int64(r.member(c, "big"));
  s.ratio = r.float64(r.member(c, "ratio"));
  s.scale = r.single(r.member(c, "scale"));
  s.slots.clear();
  for (const Value& e : r.elements(r.asArray(r.member(c, "slots")))) s.slots.push_back(r.string(e));
  // If no list comes back, the member becomes empty and does not keep its default, which would
  // look like a correct read.
  s.names = dotnet::readStringList(r, r.member(c, "names")).value_or(decltype(s.names){});
  s.emptyA = dotnet::readStringList(r, r.member(c, "emptyA")).value_or(decltype(s.names){});
  s.emptyB = dotnet::readStringList(r, r.member(c, "emptyB")).value_or(decltype(s.names){});
  s.set = dotnet::readStringHashSet(r, r.member(c, "set")).value_or(std::vector<std::string>{});
  s.emptySet = dotnet::readStringHashSet(r, r.member(c, "emptySet")).value_or(std::vector<std::string>{});
  s.map.clear();
  // The callback runs for each entry and appends it, which keeps the entries in stored order. The
  // key and value types are given so that the reader knows which dictionary to expect.
  dotnet::readDictionary(r, r.member(c, "map"), str, i32,
                         [&](const Value& k, const Value& v) { s.map.emplace_back(r.nonNullString(k), r.int32(v)); });
  s.gear.clear();
  dotnet::readDictionary(r, r.member(c, "gear"), sampleEnumType(""), u32, [&](const Value& k, const Value& v) {
    // Turns the enum value back into its number, the reverse of writeEnum in writeSample.
    s.gear.emplace_back(dotnet::readEnum(r, k, sampleEnumType("")), r.uint32(v));
  });
  s.items.clear();
  dotnet::readList(r, r.member(c, "items"), Type::userClass("SampleItem", ""), [&](const Value& e) {
    // Each element is a reference to an item object, so it is opened as a class before its two
    // members are read by name.
    ClassRef it = r.asClass(e, "SampleItem");
    s.items.push_back({r.int32(r.member(it, "itemId")), r.int32(r.member(it, "quantity"))});
  });
  return s;
}

}  // namespace engine::serialization::testing
