// A parsed MS-NRBF stream: the object graph of one save file, before it is bound to a record.
//
// Rules: parseGraph() is strict and bounded. It understands the record kinds a save file uses
// (header, libraries, class records with member types, metadata reuse, strings, references,
// nulls and null runs, single-dimension arrays, boxed primitives, message end) and rejects
// everything else. It never creates a type named by the file: classes stay names and member
// lists until a binder (object_reader.h) checks them against the shape it expects. Array
// lengths are capped by the stream size, and the values, objects and members of a stream
// together by about twice its size and by kMaxGraphValues, so that a crafted stream (long runs
// of nulls) cannot make the graph large: its memory stays a small multiple of the stream's.
// Truncation, trailing bytes, unknown codes, duplicate ids, unresolved references and reference
// cycles are errors.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/nrbf_types.h"

namespace engine::serialization {

/// Most values, objects and members one stream may hold (a save file holds a few hundred).
inline constexpr size_t kMaxGraphValues = size_t{1} << 16;

/// One member or array element value.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Object };
  Kind kind = Kind::Null;
  PrimitiveType prim = PrimitiveType::None;  // Primitive only
  uint32_t node = 0;                         // Object only: index into Graph::nodes
  int64_t i = 0;                             // Boolean, Char (code point), SByte, Int16..Int64, TimeSpan, DateTime
  uint64_t u = 0;                            // Byte, UInt16..UInt64
  double f = 0;                              // Single, Double
  std::string_view text;                     // Decimal
};

struct MemberInfo {
  std::string_view name;  // views point into Graph::bytes
  BinaryType type = BinaryType::Object;
  PrimitiveType prim = PrimitiveType::None;  // Primitive, PrimitiveArray
  std::string_view typeName;                 // SystemClass, Class (as written)
  int32_t libraryId = 0;                     // Class
};

struct ClassInfo {
  std::string_view name;                // as written
  std::string_view normalized;          // assembly qualifiers removed (type_name.h); into the stream or Graph::names
  int32_t libraryId = 0;                // 0 for a system class
  std::span<const MemberInfo> members;  // into Graph::members
  uint32_t firstMember = 0;             // the same range as indices
  uint32_t memberCount = 0;
};

struct Node {
  enum class Kind : uint8_t { String, Class, Array };
  Kind kind = Kind::String;
  int32_t id = 0;          // object id in the stream (negative for inline value types)
  std::string_view text;   // String
  uint32_t classInfo = 0;  // Class: index into Graph::classes
  uint32_t first = 0;      // Class members / Array elements: range in Graph::values
  uint32_t count = 0;
  BinaryType elementType = BinaryType::Object;  // Array
  PrimitiveType elementPrim = PrimitiveType::None;
  std::string_view elementClass;  // Array of Class/SystemClass: normalized element class name
};

struct Graph {
  std::vector<uint8_t> bytes;  // the stream when the graph owns it (parseGraph); string views point into it
  std::vector<Node> nodes;
  std::vector<Value> values;
  std::vector<ClassInfo> classes;
  std::vector<MemberInfo> members;  // of every class, class after class
  std::vector<char> names;          // normalized names that differ from the names as written
  uint32_t root = 0;                // index into nodes
  Graph() = default;
  Graph(Graph&&) = default;  // views into `bytes` and `names` move with their buffers
  Graph& operator=(Graph&&) = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
};

struct ParseResult {
  bool ok = false;
  std::string error;  // empty when ok
  size_t offset = 0;  // where the error was found
  Graph graph;
};

/// Parses one whole stream (header to message end, nothing after it). The graph keeps a copy.
[[nodiscard]] ParseResult parseGraph(std::span<const uint8_t> bytes);
/// The same without the copy: the graph's texts and names are views into `bytes`, which must
/// outlive it (a file being bound).
[[nodiscard]] ParseResult parseGraphInPlace(std::span<const uint8_t> bytes);

}  // namespace engine::serialization
