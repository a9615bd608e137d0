// Binds a parsed graph (nrbf_graph.h) to the shape a caller expects, value by value.
//
// Rules: the reader keeps the first failure and from then on every accessor returns an empty or
// zero result, so a binder reads a whole record straight through and checks ok() once at the end.
// Every accessor checks what it is given: the record kind, the class name (assembly qualifiers
// ignored), the member's presence, the exact primitive type. Members the binder does not ask for
// are ignored (a newer writer may add some). Entering class and array objects is counted against
// a budget, so a graph that shares objects many times over cannot make binding explode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/serialization/nrbf_graph.h"

namespace engine::serialization {

/// A class object of the graph; empty after a failure or for a null value.
struct ClassRef {
  const Node* node = nullptr;
  const ClassInfo* info = nullptr;
  explicit operator bool() const { return node != nullptr; }
};

/// An array object of the graph; empty after a failure or for a null value.
struct ArrayRef {
  const Node* node = nullptr;
  explicit operator bool() const { return node != nullptr; }
};

class ObjectReader {
 public:
  explicit ObjectReader(const Graph& graph);

  bool ok() const { return error_.empty(); }
  /// The first failure, empty when none.
  const std::string& error() const { return error_; }
  /// Records a failure (the first one is kept).
  void fail(std::string_view reason);

  const Value& root() const { return rootValue_; }
  const Graph& graph() const { return graph_; }

  static bool isNull(const Value& v) { return v.kind == Value::Kind::Null; }
  /// The normalized class name of a class object, empty for anything else.
  std::string_view className(const Value& v) const;

  /// The value as an object of the class `normalizedName` (type_name.h). Null or anything else fails.
  ClassRef asClass(const Value& v, std::string_view normalizedName);
  /// As asClass, but a null value gives an empty ref without failing.
  ClassRef asClassOrNull(const Value& v, std::string_view normalizedName);

  /// The named member; a missing member fails and gives a null value.
  const Value& member(ClassRef c, std::string_view name);
  /// The named member, or nullptr when the class has none (no failure).
  const Value* findMember(ClassRef c, std::string_view name);

  /// A text value or null; anything else fails.
  std::optional<std::string> string(const Value& v);
  /// A text value; null or anything else fails.
  std::string nonNullString(const Value& v);

  /// Primitive values of exactly this type; anything else fails and gives 0.
  bool boolean(const Value& v);
  int32_t int32(const Value& v);
  uint32_t uint32(const Value& v);
  int64_t int64(const Value& v);
  uint64_t uint64(const Value& v);
  float single(const Value& v);
  double float64(const Value& v);
  uint8_t byte(const Value& v);

  /// The value as an array (any element type), or null. Anything else fails.
  ArrayRef asArrayOrNull(const Value& v);
  ArrayRef asArray(const Value& v);
  std::span<const Value> elements(ArrayRef a) const;

 private:
  const Value& nullValue() const { return null_; }
  bool enter();
  bool primitiveOf(const Value& v, PrimitiveType t);

  const Graph& graph_;
  Value rootValue_;
  Value null_;
  std::string error_;
  size_t visitsLeft_;
};

}  // namespace engine::serialization
