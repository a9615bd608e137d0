/*
 * Reads typed values out of a parsed graph for a binder. The caller starts at root(), turns a
 * Value into a ClassRef or ArrayRef, picks members or elements from it and feeds those back into
 * the same accessors. They share error_, which silences them once set, and visitsLeft_, which
 * drops with each class or array entered. Refs and spans point into the graph, so it must outlive
 * both them and the reader.
 */
#include "engine/serialization/object_reader.h"

namespace engine::serialization {

ObjectReader::ObjectReader(const Graph& graph) : graph_(graph) {
  rootValue_.kind = Value::Kind::Object;
  rootValue_.node = graph.root;
  // An empty graph has no node for the root to point at, so the root becomes null and is never
  // used as an index.
  if (graph.nodes.empty()) rootValue_ = Value{};
  // References let one object be entered more than once, so the budget exceeds the node count: 10
  // nodes allow 10 * 4 + 64 = 104 entries, and the next one fails in enter().
  visitsLeft_ = graph.nodes.size() * 4 + 64;
}

void ObjectReader::fail(std::string_view reason) {
  if (error_.empty()) error_ = reason.empty() ? std::string("unreadable") : std::string(reason);
}

bool ObjectReader::enter() {
  if (visitsLeft_ == 0) {
    fail("objects shared too many times");
    return false;
  }
  --visitsLeft_;
  return true;
}

std::string_view ObjectReader::className(const Value& v) const {
  if (v.kind != Value::Kind::Object) return {};
  const Node& n = graph_.nodes[v.node];
  if (n.kind != Node::Kind::Class) return {};
  return graph_.classes[n.classInfo].normalized;
}

ClassRef ObjectReader::asClassOrNull(const Value& v, std::string_view normalizedName) {
  if (!ok() || isNull(v)) return {};
  return asClass(v, normalizedName);
}

ClassRef ObjectReader::asClass(const Value& v, std::string_view normalizedName) {
  if (!ok()) return {};
  if (v.kind != Value::Kind::Object) {
    fail(std::string(isNull(v) ? "null" : "a primitive") + " where " + std::string(normalizedName) + " was expected");
    return {};
  }
  const Node& n = graph_.nodes[v.node];
  if (n.kind != Node::Kind::Class) {
    fail("not a class object where " + std::string(normalizedName) + " was expected");
    return {};
  }
  const ClassInfo& info = graph_.classes[n.classInfo];
  if (info.normalized != normalizedName) {
    fail("class " + std::string(info.normalized) + " where " + std::string(normalizedName) + " was expected");
    return {};
  }
  if (!enter()) return {};
  return ClassRef{&n, &info};
}

const Value* ObjectReader::findMember(ClassRef c, std::string_view name) {
  if (!ok() || !c) return nullptr;
  // Values of a class node lie in member order from node->first: with first = 20, the third member
  // is values[22]. If a name repeats, the first one wins.
  for (size_t k = 0; k < c.info->members.size(); ++k)
    if (c.info->members[k].name == name) return &graph_.values[c.node->first + k];
  return nullptr;
}

const Value& ObjectReader::member(ClassRef c, std::string_view name) {
  if (!ok() || !c) return null_;
  const Value* v = findMember(c, name);
  if (!v) {
    fail("class " + std::string(c.info->normalized) + " has no member " + std::string(name));
    return null_;
  }
  return *v;
}

std::optional<std::string> ObjectReader::string(const Value& v) {
  if (!ok() || isNull(v)) return std::nullopt;
  if (v.kind == Value::Kind::Object && graph_.nodes[v.node].kind == Node::Kind::String)
    return std::string(graph_.nodes[v.node].text);
  fail("not a text where a text was expected");
  return std::nullopt;
}

std::string ObjectReader::nonNullString(const Value& v) {
  // string() lets null pass without failing, so it must be caught here or it would turn into an
  // empty text.
  if (ok() && isNull(v)) {
    fail("null where a text was expected");
    return {};
  }
  return string(v).value_or(std::string());
}

bool ObjectReader::primitiveOf(const Value& v, PrimitiveType t) {
  if (!ok()) return false;
  if (v.kind == Value::Kind::Primitive && v.prim == t) return true;
  fail(std::string("not a ") + std::string(primitiveName(t)) + " where one was expected");
  return false;
}

bool ObjectReader::boolean(const Value& v) { return primitiveOf(v, PrimitiveType::Boolean) && v.i != 0; }
// Value keeps integers widened, so the exact type is established before the cast narrows it. There
// is no conversion between types: an Int64 holding 5 fails here.
int32_t ObjectReader::int32(const Value& v) {
  return primitiveOf(v, PrimitiveType::Int32) ? static_cast<int32_t>(v.i) : 0;
}
uint32_t ObjectReader::uint32(const Value& v) {
  return primitiveOf(v, PrimitiveType::UInt32) ? static_cast<uint32_t>(v.u) : 0;
}
int64_t ObjectReader::int64(const Value& v) { return primitiveOf(v, PrimitiveType::Int64) ? v.i : 0; }
uint64_t ObjectReader::uint64(const Value& v) { return primitiveOf(v, PrimitiveType::UInt64) ? v.u : 0; }
float ObjectReader::single(const Value& v) {
  return primitiveOf(v, PrimitiveType::Single) ? static_cast<float>(v.f) : 0.0f;
}
double ObjectReader::float64(const Value& v) { return primitiveOf(v, PrimitiveType::Double) ? v.f : 0.0; }
uint8_t ObjectReader::byte(const Value& v) {
  return primitiveOf(v, PrimitiveType::Byte) ? static_cast<uint8_t>(v.u) : 0;
}

ArrayRef ObjectReader::asArrayOrNull(const Value& v) {
  if (!ok() || isNull(v)) return {};
  return asArray(v);
}

ArrayRef ObjectReader::asArray(const Value& v) {
  if (!ok()) return {};
  if (v.kind != Value::Kind::Object || graph_.nodes[v.node].kind != Node::Kind::Array) {
    fail("not an array where an array was expected");
    return {};
  }
  if (!enter()) return {};
  return ArrayRef{&graph_.nodes[v.node]};
}

std::span<const Value> ObjectReader::elements(ArrayRef a) const {
  // The error test also covers a ref taken before a later failure, so a loop over the elements
  // then runs zero times.
  if (!a || !error_.empty()) return {};
  return std::span<const Value>(graph_.values.data() + a.node->first, a.node->count);
}

}  // namespace engine::serialization
