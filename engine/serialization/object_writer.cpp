#include "engine/serialization/object_writer.h"

#include <cassert>
#include <cstring>

namespace engine::serialization {

WValue WValue::single(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return primitive(PrimitiveType::Single, b);
}

WValue WValue::float64(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return primitive(PrimitiveType::Double, b);
}

uint32_t ObjectWriter::type(ClassType t) {
  // A graph has a handful of types; the member list is part of the identity, because types that
  // serialise themselves (sets, dictionaries) write different member lists for the same class.
  auto sameRef = [](const TypeRef& a, const TypeRef& b) {
    return a.kind == b.kind && a.prim == b.prim && a.name == b.name && a.library == b.library;
  };
  for (uint32_t k = 0; k < types_.size(); ++k) {
    const ClassType& o = types_[k];
    if (o.name != t.name || o.library != t.library || o.members.size() != t.members.size()) continue;
    bool same = true;
    for (size_t m = 0; m < o.members.size() && same; ++m)
      same = o.members[m].first == t.members[m].first && sameRef(o.members[m].second, t.members[m].second);
    if (same) return k;
  }
  types_.push_back(std::move(t));
  return static_cast<uint32_t>(types_.size() - 1);
}

WValue ObjectWriter::string(std::string_view text) {
  WValue w;
  w.kind = WValue::Kind::String;
  auto it = stringIndex_.find(std::string(text));
  if (it != stringIndex_.end()) {
    w.index = it->second;
    return w;
  }
  strings_.emplace_back(text);
  w.index = static_cast<uint32_t>(strings_.size() - 1);
  stringIndex_.emplace(strings_.back(), w.index);
  return w;
}

ObjectWriter::NodeData ObjectWriter::makeNode(NodeKind kind, uint32_t type, TypeRef element, PrimitiveType prim) {
  NodeData n;
  n.kind = kind;
  n.type = type;
  n.element = std::move(element);
  n.prim = prim;
  return n;
}

ObjectWriter::NodeId ObjectWriter::addNode(NodeData n, std::vector<WValue>&& values) {
  n.first = static_cast<uint32_t>(values_.size());
  n.count = static_cast<uint32_t>(values.size());
  values_.insert(values_.end(), values.begin(), values.end());
  nodes_.push_back(std::move(n));
  return static_cast<NodeId>(nodes_.size() - 1);
}

ObjectWriter::NodeId ObjectWriter::object(uint32_t typeIndex, std::vector<WValue> members) {
  assert(typeIndex < types_.size() && members.size() == types_[typeIndex].members.size());
  return addNode(makeNode(NodeKind::Class, typeIndex, {}, PrimitiveType::None), std::move(members));
}

ObjectWriter::NodeId ObjectWriter::stringArray(std::vector<WValue> elements) {
  return addNode(makeNode(NodeKind::StringArray, 0, {}, PrimitiveType::None), std::move(elements));
}

ObjectWriter::NodeId ObjectWriter::typedArray(TypeRef element, std::vector<WValue> elements) {
  return addNode(makeNode(NodeKind::TypedArray, 0, std::move(element), PrimitiveType::None), std::move(elements));
}

ObjectWriter::NodeId ObjectWriter::primitiveArray(PrimitiveType type, std::vector<WValue> elements) {
  return addNode(makeNode(NodeKind::PrimitiveArray, 0, {}, type), std::move(elements));
}

std::optional<ObjectWriter::NodeId> ObjectWriter::shared(std::string_view key) const {
  auto it = shared_.find(std::string(key));
  if (it == shared_.end()) return std::nullopt;
  return it->second;
}

void ObjectWriter::setShared(std::string_view key, NodeId node) { shared_[std::string(key)] = node; }

void ObjectWriter::i32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) out_.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

void ObjectWriter::lps(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = n & 0x7f;
    n >>= 7;
    if (n) b |= 0x80;
    out_.push_back(b);
  } while (n);
  out_.insert(out_.end(), s.begin(), s.end());
}

void ObjectWriter::emitPrimitive(const WValue& v) {
  assert(v.kind == WValue::Kind::Primitive);
  int size = primitiveSize(v.prim);
  for (int k = 0; k < size; ++k) out_.push_back(static_cast<uint8_t>(v.bits >> (8 * k)));
}

void ObjectWriter::emitLibrary(const std::string& name) {
  if (name.empty() || libraryIds_.count(name)) return;
  int32_t id = nextId_++;
  libraryIds_.emplace(name, id);
  u8(static_cast<uint8_t>(RecordType::BinaryLibrary));
  i32(id);
  lps(name);
}

void ObjectWriter::emitTypeInfo(const TypeRef& t) {
  switch (t.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: u8(static_cast<uint8_t>(t.prim)); break;
    case BinaryType::SystemClass: lps(t.name); break;
    case BinaryType::Class:
      lps(t.name);
      i32(libraryIds_.at(t.library));
      break;
    default: break;
  }
}

void ObjectWriter::emitValue(const WValue& v) {
  switch (v.kind) {
    case WValue::Kind::Null: u8(static_cast<uint8_t>(RecordType::ObjectNull)); break;
    case WValue::Kind::Primitive:
      // A primitive where an object is declared is boxed.
      u8(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
      u8(static_cast<uint8_t>(v.prim));
      emitPrimitive(v);
      break;
    case WValue::Kind::String: {
      int32_t& id = stringIds_[v.index];
      if (id != 0) {
        u8(static_cast<uint8_t>(RecordType::MemberReference));
        i32(id);
        break;
      }
      id = nextId_++;
      u8(static_cast<uint8_t>(RecordType::BinaryObjectString));
      i32(id);
      lps(strings_[v.index]);
      break;
    }
    case WValue::Kind::Object: {
      int32_t& id = nodeIds_[v.index];
      if (id == 0) {
        id = nextId_++;
        queue_.push_back(v.index);
      }
      u8(static_cast<uint8_t>(RecordType::MemberReference));
      i32(id);
      break;
    }
    case WValue::Kind::Inline: {
      int32_t id = -(nextId_++);
      emitNode(v.index, id);
      break;
    }
  }
}

void ObjectWriter::emitElements(const NodeData& n) {
  for (uint32_t k = 0; k < n.count;) {
    const WValue& v = values_[n.first + k];
    if (v.kind != WValue::Kind::Null) {
      emitValue(v);
      ++k;
      continue;
    }
    uint32_t run = 1;
    while (k + run < n.count && values_[n.first + k + run].kind == WValue::Kind::Null) ++run;
    if (run == 1) {
      u8(static_cast<uint8_t>(RecordType::ObjectNull));
    } else if (run < 256) {
      u8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
      u8(static_cast<uint8_t>(run));
    } else {
      u8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
      i32(static_cast<int32_t>(run));
    }
    k += run;
  }
}

void ObjectWriter::emitNode(NodeId node, int32_t id) {
  const NodeData& n = nodes_[node];
  switch (n.kind) {
    case NodeKind::Class: {
      const ClassType& t = types_[n.type];
      int32_t& metaId = metadataIds_[n.type];
      if (metaId != 0) {
        u8(static_cast<uint8_t>(RecordType::ClassWithId));
        i32(id);
        i32(metaId);
      } else {
        emitLibrary(t.library);
        for (const auto& m : t.members)
          if (m.second.kind == BinaryType::Class) emitLibrary(m.second.library);
        metaId = id;
        u8(static_cast<uint8_t>(t.library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                                  : RecordType::ClassWithMembersAndTypes));
        i32(id);
        lps(t.name);
        i32(static_cast<int32_t>(t.members.size()));
        for (const auto& m : t.members) lps(m.first);
        for (const auto& m : t.members) u8(static_cast<uint8_t>(m.second.kind));
        for (const auto& m : t.members) emitTypeInfo(m.second);
        if (!t.library.empty()) i32(libraryIds_.at(t.library));
      }
      for (uint32_t k = 0; k < n.count; ++k) {
        const WValue& v = values_[n.first + k];
        if (t.members[k].second.kind == BinaryType::Primitive) {
          assert(v.kind == WValue::Kind::Primitive && v.prim == t.members[k].second.prim);
          emitPrimitive(v);
        } else {
          emitValue(v);
        }
      }
      break;
    }
    case NodeKind::StringArray:
      u8(static_cast<uint8_t>(RecordType::ArraySingleString));
      i32(id);
      i32(static_cast<int32_t>(n.count));
      emitElements(n);
      break;
    case NodeKind::PrimitiveArray:
      u8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
      i32(id);
      i32(static_cast<int32_t>(n.count));
      u8(static_cast<uint8_t>(n.prim));
      for (uint32_t k = 0; k < n.count; ++k) emitPrimitive(values_[n.first + k]);
      break;
    case NodeKind::TypedArray:
      if (n.element.kind == BinaryType::Class) emitLibrary(n.element.library);
      u8(static_cast<uint8_t>(RecordType::BinaryArray));
      i32(id);
      u8(0);  // single-dimension, zero-based
      i32(1);
      i32(static_cast<int32_t>(n.count));
      u8(static_cast<uint8_t>(n.element.kind));
      emitTypeInfo(n.element);
      if (n.element.kind == BinaryType::Primitive) {
        for (uint32_t k = 0; k < n.count; ++k) emitPrimitive(values_[n.first + k]);
      } else {
        emitElements(n);
      }
      break;
  }
}

std::vector<uint8_t> ObjectWriter::finish(NodeId root) {
  out_.clear();
  out_.reserve(256 + strings_.size() * 24 + values_.size() * 5);
  nodeIds_.assign(nodes_.size(), 0);
  stringIds_.assign(strings_.size(), 0);
  metadataIds_.assign(types_.size(), 0);
  nextId_ = 1;
  nodeIds_[root] = nextId_++;
  u8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
  i32(nodeIds_[root]);
  i32(-1);
  i32(1);
  i32(0);
  queue_.assign(1, root);
  for (size_t q = 0; q < queue_.size(); ++q) {
    NodeId node = queue_[q];
    emitNode(node, nodeIds_[node]);
  }
  u8(static_cast<uint8_t>(RecordType::MessageEnd));
  return std::move(out_);
}

}  // namespace engine::serialization
