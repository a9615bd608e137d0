// Builds one object graph and writes it as an MS-NRBF stream in the form the reference
// BinaryFormatter writes: header (root id 1), the root object, then every referenced object in
// the order first referenced; a text is written once, where first met, and referred to by id
// afterwards; a class's metadata is written once and reused by id (ClassWithId); value types are
// written inline with negative ids; a library record comes right before the first record that
// needs it; object and library ids share one counter.
//
// Rules: the caller builds the graph bottom-up (values, then the objects holding them) and calls
// finish() once with the root. Member values must match the member types declared in the class
// type (checked in debug builds by assert; a mismatch is a programming error, not a data error).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/serialization/nrbf_types.h"

namespace engine::serialization {

/// A member's declared type, as the class record's member type info carries it.
struct TypeRef {
  BinaryType kind = BinaryType::Object;
  PrimitiveType prim = PrimitiveType::None;  // Primitive, PrimitiveArray
  std::string name;                          // SystemClass, Class
  std::string library;                       // Class

  static TypeRef primitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
  static TypeRef string() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
  static TypeRef object() { return {BinaryType::Object, PrimitiveType::None, {}, {}}; }
  static TypeRef stringArray() { return {BinaryType::StringArray, PrimitiveType::None, {}, {}}; }
  static TypeRef objectArray() { return {BinaryType::ObjectArray, PrimitiveType::None, {}, {}}; }
  static TypeRef primitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }
  static TypeRef systemClass(std::string n) { return {BinaryType::SystemClass, PrimitiveType::None, std::move(n), {}}; }
  static TypeRef userClass(std::string n, std::string lib) {
    return {BinaryType::Class, PrimitiveType::None, std::move(n), std::move(lib)};
  }
};

struct ClassType {
  std::string name;     // full type name as written
  std::string library;  // empty: a system class (no library record)
  std::vector<std::pair<std::string, TypeRef>> members;
};

/// One value to store in a member or an array element.
struct WValue {
  enum class Kind : uint8_t { Null, Primitive, String, Object, Inline };
  Kind kind = Kind::Null;
  PrimitiveType prim = PrimitiveType::None;
  uint64_t bits = 0;   // Primitive: the value's little-endian bytes
  uint32_t index = 0;  // String: text index; Object, Inline: node index

  static WValue null() { return {}; }
  static WValue boolean(bool b) { return primitive(PrimitiveType::Boolean, b ? 1 : 0); }
  static WValue int32(int32_t v) { return primitive(PrimitiveType::Int32, static_cast<uint32_t>(v)); }
  static WValue uint32(uint32_t v) { return primitive(PrimitiveType::UInt32, v); }
  static WValue int64(int64_t v) { return primitive(PrimitiveType::Int64, static_cast<uint64_t>(v)); }
  static WValue uint64(uint64_t v) { return primitive(PrimitiveType::UInt64, v); }
  static WValue byte(uint8_t v) { return primitive(PrimitiveType::Byte, v); }
  static WValue int16(int16_t v) { return primitive(PrimitiveType::Int16, static_cast<uint16_t>(v)); }
  static WValue single(float v);
  static WValue float64(double v);
  static WValue primitive(PrimitiveType t, uint64_t bits) {
    WValue w;
    w.kind = Kind::Primitive;
    w.prim = t;
    w.bits = bits;
    return w;
  }
};

class ObjectWriter {
 public:
  using NodeId = uint32_t;

  ObjectWriter() = default;

  /// Registers a class type (deduplicated by name and library); returns its index.
  uint32_t type(ClassType t);

  /// A text value; equal texts are written once and shared.
  WValue string(std::string_view text);
  /// A text or null.
  WValue nullableString(const std::optional<std::string>& text) {
    return text ? string(std::string_view(*text)) : WValue::null();
  }
  /// A reference to an object (written after the objects that refer to it first).
  static WValue ref(NodeId node) {
    WValue w;
    w.kind = WValue::Kind::Object;
    w.index = node;
    return w;
  }
  /// A value-type object, written inline where it is stored. Each inline node is stored once.
  static WValue inlined(NodeId node) {
    WValue w;
    w.kind = WValue::Kind::Inline;
    w.index = node;
    return w;
  }

  /// An object of a registered class type with its member values in declared order.
  NodeId object(uint32_t typeIndex, std::vector<WValue> members);
  /// string[]: elements are texts or nulls.
  NodeId stringArray(std::vector<WValue> elements);
  /// T[] of a class or value type: written as a single-dimension BinaryArray.
  NodeId typedArray(TypeRef element, std::vector<WValue> elements);
  /// A primitive array: elements are primitives of that type.
  NodeId primitiveArray(PrimitiveType type, std::vector<WValue> elements);

  /// Objects that the graph shares by identity (comparers, empty arrays), found by a key.
  std::optional<NodeId> shared(std::string_view key) const;
  void setShared(std::string_view key, NodeId node);

  /// Type indices remembered under a caller's key, to skip rebuilding a type met many times.
  std::optional<uint32_t> cachedType(std::string_view key) const {
    auto it = typeCache_.find(std::string(key));
    if (it == typeCache_.end()) return std::nullopt;
    return it->second;
  }
  void cacheType(std::string_view key, uint32_t type) { typeCache_[std::string(key)] = type; }

  /// Writes the stream with `root` as root object. The writer is spent afterwards.
  std::vector<uint8_t> finish(NodeId root);

 private:
  enum class NodeKind : uint8_t { Class, StringArray, TypedArray, PrimitiveArray };
  struct NodeData {
    NodeKind kind = NodeKind::Class;
    uint32_t type = 0;  // Class
    TypeRef element;    // TypedArray
    PrimitiveType prim = PrimitiveType::None;
    uint32_t first = 0, count = 0;
  };

  static NodeData makeNode(NodeKind kind, uint32_t type, TypeRef element, PrimitiveType prim);
  NodeId addNode(NodeData n, std::vector<WValue>&& values);
  void emitNode(NodeId node, int32_t id);
  void emitValue(const WValue& v);
  void emitElements(const NodeData& n);
  void emitPrimitive(const WValue& v);
  void emitLibrary(const std::string& name);
  void emitTypeInfo(const TypeRef& t);
  void u8(uint8_t v) { out_.push_back(v); }
  void i32(int32_t v);
  void lps(std::string_view s);

  std::vector<ClassType> types_;
  std::vector<std::string> strings_;
  std::unordered_map<std::string, uint32_t> stringIndex_;
  std::vector<NodeData> nodes_;
  std::vector<WValue> values_;
  std::unordered_map<std::string, NodeId> shared_;
  std::unordered_map<std::string, uint32_t> typeCache_;

  // Emission state
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::vector<int32_t> nodeIds_;
  std::vector<int32_t> stringIds_;
  std::vector<int32_t> metadataIds_;  // per type: id of the record that carried its metadata
  std::unordered_map<std::string, int32_t> libraryIds_;
  std::vector<NodeId> queue_;
};

}  // namespace engine::serialization
