// Builds one object graph and writes it as an MS-NRBF stream in the form the reference
// BinaryFormatter writes: header (root id 1), the root object, then every referenced object in
// the order first referenced; a text is written once, where first met, and referred to by id
// afterwards; a class's metadata is written once and reused by id (ClassWithId); value types are
// written inline with negative ids; a library record comes right before the first record that
// needs it; object and library ids share one counter.
//
// Rules: the caller builds the graph bottom-up (values, then the objects holding them) and calls
// finish() once with the root. Types and element types passed by pointer must outlive the writer
// (records keep theirs as constants, so that nothing is built per write); texts are copied. Member values must match
// the member types declared in the class type (checked in debug builds by assert; a mismatch is a programming error,
// not a data error).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

  ObjectWriter();

  /// Registers a class type (deduplicated by name, library and members); returns its index.
  uint32_t type(ClassType t);
  /// The same for a type that outlives the writer (a record's constant layout): it is not copied.
  uint32_t type(const ClassType* t);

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
  NodeId object(uint32_t typeIndex, const std::vector<WValue>& members) {
    return object(typeIndex, std::span<const WValue>(members));
  }
  NodeId object(uint32_t typeIndex, std::initializer_list<WValue> members) {
    return object(typeIndex, std::span<const WValue>(members.begin(), members.size()));
  }
  NodeId object(uint32_t typeIndex, std::span<const WValue> members);
  /// string[]: elements are texts or nulls.
  NodeId stringArray(const std::vector<WValue>& elements) { return stringArray(std::span<const WValue>(elements)); }
  /// `nullsAfter` nulls follow the elements (a list's unused capacity).
  NodeId stringArray(std::span<const WValue> elements, uint32_t nullsAfter = 0);
  /// string[] of these texts (no value list built by the caller).
  NodeId stringArray(std::span<const std::string> texts, uint32_t nullsAfter = 0);
  NodeId stringArray(std::span<const std::optional<std::string>> texts, uint32_t nullsAfter = 0);
  /// T[] of a class or value type: written as a single-dimension BinaryArray.
  NodeId typedArray(TypeRef element, const std::vector<WValue>& elements);
  /// The same with an element type that outlives the writer (not copied).
  NodeId typedArray(const TypeRef* element, std::span<const WValue> elements, uint32_t nullsAfter = 0);
  /// A primitive array: elements are primitives of that type.
  NodeId primitiveArray(PrimitiveType type, const std::vector<WValue>& elements) {
    return primitiveArray(type, std::span<const WValue>(elements));
  }
  /// `zerosAfter` zeros follow the elements (a list's unused capacity).
  NodeId primitiveArray(PrimitiveType type, std::span<const WValue> elements, uint32_t zerosAfter = 0);

  /// Objects that the graph shares by identity (comparers, empty arrays), found by a key.
  std::optional<NodeId> shared(std::string_view key) const;
  void setShared(std::string_view key, NodeId node);

  /// Type indices remembered under a caller's key, to skip rebuilding a type met many times.
  std::optional<uint32_t> cachedType(std::string_view key) const;
  void cacheType(std::string_view key, uint32_t type);

  /// Writes the stream with `root` as root object. The writer is spent afterwards.
  std::vector<uint8_t> finish(NodeId root);

 private:
  enum class NodeKind : uint8_t { Class, StringArray, TypedArray, PrimitiveArray };
  struct NodeData {
    NodeKind kind = NodeKind::Class;
    PrimitiveType prim = PrimitiveType::None;
    uint32_t type = 0;                 // Class
    const TypeRef* element = nullptr;  // TypedArray
    uint32_t first = 0, count = 0;
    int32_t id = 0;  // emission: object id, 0 until it has one
  };
  struct TypeSlot {
    const ClassType* type;
    int32_t metadataId;  // emission: id of the record that carried its metadata, 0 until written
  };
  struct TextSlot {
    uint32_t offset, size;  // in texts_
    uint32_t hash;
    int32_t id;  // emission
  };

  NodeId addNode(NodeKind kind, uint32_t type, const TypeRef* element, PrimitiveType prim,
                 std::span<const WValue> values, uint32_t padding = 0, WValue pad = {});
  uint32_t findType(const ClassType& t) const;
  std::string_view text(const TextSlot& t) const { return std::string_view(texts_).substr(t.offset, t.size); }
  void rebuildTextIndex();
  void emitNode(NodeId node, int32_t id);
  void emitValue(const WValue& v);
  void emitElements(const NodeData& n);
  void emitPrimitive(const WValue& v);
  void emitLibrary(std::string_view name);
  int32_t libraryId(std::string_view name) const;
  void emitTypeInfo(const TypeRef& t);
  void u8(uint8_t v) { out_.push_back(v); }
  void i32(int32_t v);
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void lps(std::string_view s);

  std::vector<TypeSlot> types_;
  std::vector<std::unique_ptr<ClassType>> ownedTypes_;  // types registered by value
  std::vector<std::unique_ptr<TypeRef>> ownedRefs_;     // array element types given by value
  std::string texts_;                                   // every distinct text, back to back
  std::vector<TextSlot> textSlots_;
  std::vector<uint32_t> textIndex_;  // open addressing over textSlots_ (+1; 0 empty), once there are many
  std::vector<NodeData> nodes_;
  std::vector<WValue> values_;
  std::vector<std::pair<std::string, NodeId>> shared_;
  std::vector<std::pair<std::string, uint32_t>> typeCache_;

  // Emission state
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::vector<std::pair<std::string_view, int32_t>> libraryIds_;  // views into registered types
  std::vector<NodeId> queue_;
};

}  // namespace engine::serialization
