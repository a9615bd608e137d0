/*
 * Builds an object graph in flat tables and writes it as one binary stream. Callers register
 * types, texts and nodes, children before the parents that hold them, and get back indices that
 * are valid only in the same writer. finish() then hands out stream ids and walks the graph from
 * the root through queue_: emitNode() writes a record, and emitValue() queues each object it meets
 * for the first time. Types, texts and libraries are written in full once and afterwards named by
 * id, so the order of emission decides which mention carries the full form.
 */
#include "engine/serialization/object_writer.h"

#include <cassert>
#include <cstring>

namespace engine::serialization {

// The value is kept as its bit pattern in the low bytes, which emitPrimitive() copies out
// unchanged: 1.0f is 0x3F800000 and leaves as 00 00 80 3F.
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

namespace {

// The small keyed tables of the writer (a few entries each): a scan beats a map.
template <class Table>
auto findKeyed(Table& table, std::string_view key) -> decltype(&table.front().second) {
  // The result points into the table, so it holds only until the next entry is added.
  for (auto& [k, v] : table)
    if (k == key) return &v;
  return nullptr;
}

template <class V>
void setKeyed(std::vector<std::pair<std::string, V>>& table, std::string_view key, V value) {
  if (V* slot = findKeyed(table, key))
    *slot = value;
  else
    table.emplace_back(std::string(key), value);
}

}  // namespace

ObjectWriter::ObjectWriter() {
  // A save file holds a few dozen objects: one allocation each, no regrowth for most.
  types_.reserve(8);
  textSlots_.reserve(16);
  texts_.reserve(256);
  nodes_.reserve(32);
  values_.reserve(96);
}

namespace {

bool sameRef(const TypeRef& a, const TypeRef& b) {
  return a.kind == b.kind && a.prim == b.prim && a.name == b.name && a.library == b.library;
}

// Member order counts: the same members in another order make another type, since values are
// matched to members by position.
bool sameType(const ClassType& a, const ClassType& b) {
  if (a.name != b.name || a.library != b.library || a.members.size() != b.members.size()) return false;
  for (size_t m = 0; m < a.members.size(); ++m)
    if (a.members[m].first != b.members[m].first || !sameRef(a.members[m].second, b.members[m].second)) return false;
  return true;
}

uint32_t hashText(std::string_view s) {
  uint32_t h = 2166136261u;  // FNV-1a
  // The cast keeps the hash the same whether char is signed or not.
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

constexpr size_t kLinearTexts = 16;  // texts searched one by one up to this count

}  // namespace

uint32_t ObjectWriter::findType(const ClassType& t) const {
  // A graph has a handful of types; the member list is part of the identity, because types that
  // serialise themselves (sets, dictionaries) write different member lists for the same class.
  for (uint32_t k = 0; k < types_.size(); ++k)
    if (types_[k].type == &t) return k;
  // The second pass compares contents, so equal descriptions built separately share one slot and
  // therefore one metadata id in the stream.
  for (uint32_t k = 0; k < types_.size(); ++k)
    if (sameType(*types_[k].type, t)) return k;
  return UINT32_MAX;
}

uint32_t ObjectWriter::type(ClassType t) {
  uint32_t k = findType(t);
  if (k != UINT32_MAX) return k;
  // types_ keeps a raw pointer, so the type goes on the heap, where its address stays put while
  // ownedTypes_ grows.
  ownedTypes_.push_back(std::make_unique<ClassType>(std::move(t)));
  types_.push_back({ownedTypes_.back().get(), 0});
  return static_cast<uint32_t>(types_.size() - 1);
}

// The type is not copied when it is new: the caller must keep it alive and unchanged until the
// last finish().
uint32_t ObjectWriter::type(const ClassType* t) {
  uint32_t k = findType(*t);
  if (k != UINT32_MAX) return k;
  types_.push_back({t, 0});
  return static_cast<uint32_t>(types_.size() - 1);
}

// Builds an open-addressed table with linear probing. For 17 texts, 17 * 4 = 68 exceeds 64, so it
// gets 128 places. No texts are compared here, because string() has already kept them distinct.
void ObjectWriter::rebuildTextIndex() {
  size_t n = 64;
  while (n < textSlots_.size() * 4) n *= 2;  // a power of two, at most a quarter full when built
  textIndex_.assign(n, 0);
  for (uint32_t k = 0; k < textSlots_.size(); ++k) {
    // With n a power of two, the mask is the remainder by n.
    size_t at = textSlots_[k].hash & (n - 1);
    while (textIndex_[at] != 0) at = (at + 1) & (n - 1);
    // Stored as k + 1, because 0 marks a free place.
    textIndex_[at] = k + 1;
  }
}

// Equal texts share one slot, which is what lets emitValue() write a text once and refer to it
// afterwards.
WValue ObjectWriter::string(std::string_view s) {
  WValue w;
  w.kind = WValue::Kind::String;
  const uint32_t hash = hashText(s);
  if (textIndex_.empty()) {
    for (uint32_t k = 0; k < textSlots_.size(); ++k)
      if (textSlots_[k].hash == hash && text(textSlots_[k]) == s) {
        w.index = k;
        return w;
      }
  } else {
    const size_t mask = textIndex_.size() - 1;
    // The search ends at a free place, and there is one because the table is at most half full
    // between calls.
    for (size_t at = hash & mask; textIndex_[at] != 0; at = (at + 1) & mask) {
      const TextSlot& t = textSlots_[textIndex_[at] - 1];
      if (t.hash == hash && text(t) == s) {
        w.index = textIndex_[at] - 1;
        return w;
      }
    }
  }
  // The slot records an offset, not a pointer, since texts_ may move as it grows. It must be taken
  // before the append, while the size is still the place where s will start.
  textSlots_.push_back({static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(s.size()), hash, 0});
  texts_.append(s);
  w.index = static_cast<uint32_t>(textSlots_.size() - 1);
  // Past a few texts, an index keeps the look-up constant (rebuilt when it gets half full).
  if (textSlots_.size() > kLinearTexts && textSlots_.size() * 2 > textIndex_.size()) {
    // The new slot is already in textSlots_, so the rebuild indexes it as well. The 17th text
    // builds 128 places; the 65th (65 * 2 > 128) rebuilds to 512.
    rebuildTextIndex();
  } else if (!textIndex_.empty()) {
    const size_t mask = textIndex_.size() - 1;
    size_t at = hash & mask;
    while (textIndex_[at] != 0) at = (at + 1) & mask;
    textIndex_[at] = w.index + 1;
  }
  return w;
}

ObjectWriter::NodeId ObjectWriter::addNode(NodeKind kind, uint32_t type, const TypeRef* element, PrimitiveType prim,
                                           std::span<const WValue> values, uint32_t padding, WValue pad) {
  NodeData n;
  n.kind = kind;
  n.type = type;
  n.element = element;
  n.prim = prim;
  // Read before the inserts, so that it marks the start of this node's range. With 10 values
  // present, 2 values and a padding of 3 give first = 10 and count = 5, and the next node starts
  // at 15.
  n.first = static_cast<uint32_t>(values_.size());
  n.count = static_cast<uint32_t>(values.size()) + padding;
  values_.insert(values_.end(), values.begin(), values.end());
  values_.insert(values_.end(), padding, pad);
  nodes_.push_back(n);
  return static_cast<NodeId>(nodes_.size() - 1);
}

// Members must follow the type's member list one to one and in its order, because emitNode() takes
// the declared kind of value k from member k.
ObjectWriter::NodeId ObjectWriter::object(uint32_t typeIndex, std::span<const WValue> members) {
  assert(typeIndex < types_.size() && members.size() == types_[typeIndex].type->members.size());
  return addNode(NodeKind::Class, typeIndex, nullptr, PrimitiveType::None, members);
}

ObjectWriter::NodeId ObjectWriter::stringArray(std::span<const WValue> elements, uint32_t nullsAfter) {
  return addNode(NodeKind::StringArray, 0, nullptr, PrimitiveType::None, elements, nullsAfter);
}

ObjectWriter::NodeId ObjectWriter::stringArray(std::span<const std::string> texts, uint32_t nullsAfter) {
  // Texts add no values, so the elements can go straight into the value list.
  values_.reserve(values_.size() + texts.size() + nullsAfter);
  // Works like addNode(), but builds the values in place instead of copying them from a temporary
  // list.
  const auto first = static_cast<uint32_t>(values_.size());
  for (const std::string& t : texts) values_.push_back(string(t));
  values_.insert(values_.end(), nullsAfter, WValue::null());
  NodeData n;
  n.kind = NodeKind::StringArray;
  n.first = first;
  n.count = static_cast<uint32_t>(values_.size()) - first;
  nodes_.push_back(n);
  return static_cast<NodeId>(nodes_.size() - 1);
}

ObjectWriter::NodeId ObjectWriter::stringArray(std::span<const std::optional<std::string>> texts, uint32_t nullsAfter) {
  values_.reserve(values_.size() + texts.size() + nullsAfter);
  const auto first = static_cast<uint32_t>(values_.size());
  for (const auto& t : texts) values_.push_back(nullableString(t));
  values_.insert(values_.end(), nullsAfter, WValue::null());
  NodeData n;
  n.kind = NodeKind::StringArray;
  n.first = first;
  n.count = static_cast<uint32_t>(values_.size()) - first;
  nodes_.push_back(n);
  return static_cast<NodeId>(nodes_.size() - 1);
}

ObjectWriter::NodeId ObjectWriter::typedArray(TypeRef element, const std::vector<WValue>& elements) {
  // The node keeps only a pointer to the element type, so the writer holds it on the heap, at an
  // address that survives growth of ownedRefs_.
  ownedRefs_.push_back(std::make_unique<TypeRef>(std::move(element)));
  return typedArray(ownedRefs_.back().get(), elements);
}

ObjectWriter::NodeId ObjectWriter::typedArray(const TypeRef* element, std::span<const WValue> elements,
                                              uint32_t nullsAfter) {
  // Primitive elements are written without records and so cannot be null: padding is zeros for
  // them and nulls for other elements.
  return addNode(NodeKind::TypedArray, 0, element, PrimitiveType::None, elements, nullsAfter,
                 element->kind == BinaryType::Primitive ? WValue::primitive(element->prim, 0) : WValue::null());
}

ObjectWriter::NodeId ObjectWriter::primitiveArray(PrimitiveType type, std::span<const WValue> elements,
                                                  uint32_t zerosAfter) {
  return addNode(NodeKind::PrimitiveArray, 0, nullptr, type, elements, zerosAfter, WValue::primitive(type, 0));
}

// Lets a caller find a node it stored earlier under a key and use it again, so that both places
// refer to one object in the stream.
std::optional<ObjectWriter::NodeId> ObjectWriter::shared(std::string_view key) const {
  if (const NodeId* node = findKeyed(shared_, key)) return *node;
  return std::nullopt;
}

void ObjectWriter::setShared(std::string_view key, NodeId node) { setKeyed(shared_, key, node); }

std::optional<uint32_t> ObjectWriter::cachedType(std::string_view key) const {
  if (const uint32_t* type = findKeyed(typeCache_, key)) return *type;
  return std::nullopt;
}

void ObjectWriter::cacheType(std::string_view key, uint32_t type) { setKeyed(typeCache_, key, type); }

void ObjectWriter::i32(int32_t v) { bytes(&v, sizeof v); }  // little-endian host (see the reader)

// The length goes out in groups of 7 bits, lowest first, with the high bit set while more follow:
// 300 becomes AC 02. The loop body runs at least once, so an empty text still writes its length
// byte 0.
void ObjectWriter::lps(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = n & 0x7f;
    n >>= 7;
    if (n) b |= 0x80;
    out_.push_back(b);
  } while (n);
  bytes(s.data(), s.size());
}

// Writes no type code: a declared member or array already carries it, and emitValue() puts it in
// front of a boxed value.
void ObjectWriter::emitPrimitive(const WValue& v) {
  assert(v.kind == WValue::Kind::Primitive);
  bytes(&v.bits, static_cast<size_t>(primitiveSize(v.prim)));  // the low bytes, little-endian
}

// 0 means the library has not been written yet; real ids are never 0.
int32_t ObjectWriter::libraryId(std::string_view name) const {
  const int32_t* id = findKeyed(libraryIds_, name);
  return id ? *id : 0;
}

// Writes a library record at its first use. This is a whole record, so it has to be called before
// the first byte of the record that names the library. An empty name marks a system class, which
// needs none.
void ObjectWriter::emitLibrary(std::string_view name) {
  if (name.empty() || libraryId(name) != 0) return;
  // Libraries and objects draw from the same counter, so their ids cannot collide.
  int32_t id = nextId_++;
  libraryIds_.emplace_back(name, id);
  u8(static_cast<uint8_t>(RecordType::BinaryLibrary));
  i32(id);
  lps(name);
}

void ObjectWriter::emitTypeInfo(const TypeRef& t) {
  switch (t.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      u8(static_cast<uint8_t>(t.prim));
      break;
    case BinaryType::SystemClass:
      lps(t.name);
      break;
    case BinaryType::Class:
      lps(t.name);
      // The library must have been emitted before, or this would write 0.
      i32(libraryId(t.library));
      break;
    default:
      break;
  }
}

void ObjectWriter::emitValue(const WValue& v) {
  switch (v.kind) {
    case WValue::Kind::Null:
      u8(static_cast<uint8_t>(RecordType::ObjectNull));
      break;
    case WValue::Kind::Primitive:
      // A primitive where an object is declared is boxed.
      u8(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
      u8(static_cast<uint8_t>(v.prim));
      emitPrimitive(v);
      break;
    case WValue::Kind::String: {
      // An id of 0 means the text is not in the stream yet. The first mention writes it in full,
      // later ones only a reference.
      int32_t& id = textSlots_[v.index].id;
      if (id != 0) {
        u8(static_cast<uint8_t>(RecordType::MemberReference));
        i32(id);
        break;
      }
      id = nextId_++;
      u8(static_cast<uint8_t>(RecordType::BinaryObjectString));
      i32(id);
      lps(text(textSlots_[v.index]));
      break;
    }
    case WValue::Kind::Object: {
      int32_t& id = nodes_[v.index].id;
      // The reference goes out before the object itself, whose record follows when finish()
      // reaches it in the queue. Giving the id at once keeps a node from being queued twice, even
      // if objects refer to each other in a circle.
      if (id == 0) {
        id = nextId_++;
        queue_.push_back(v.index);
      }
      u8(static_cast<uint8_t>(RecordType::MemberReference));
      i32(id);
      break;
    }
    case WValue::Kind::Inline: {
      // An inline value is written in place at each mention, under a new negative id: with nextId_
      // at 7 it gets -7, and the next id is 8.
      int32_t id = -(nextId_++);
      emitNode(v.index, id);
      break;
    }
  }
}

// Folds neighbouring nulls into one record, which keeps padded arrays small. A text, three nulls
// and a text become the text, one run record with count 3, and the other text.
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
  // Emission adds no nodes, types or texts, so references into those tables stay valid through
  // nested calls.
  const NodeData& n = nodes_[node];
  switch (n.kind) {
    case NodeKind::Class: {
      const ClassType& t = *types_[n.type].type;
      int32_t& metaId = types_[n.type].metadataId;
      // The first object of a type carries the member list; later ones name that object's id
      // instead. The first may be inline with a negative id, so the test is against 0, not for a
      // positive number.
      if (metaId != 0) {
        u8(static_cast<uint8_t>(RecordType::ClassWithId));
        i32(id);
        i32(metaId);
      } else {
        // Libraries of the class and of its members come first, as their records must not land
        // inside the class record.
        emitLibrary(t.library);
        for (const auto& m : t.members)
          if (m.second.kind == BinaryType::Class) emitLibrary(m.second.library);
        // Set before the members are written, so that an inline member of the same type already
        // uses the short form.
        metaId = id;
        u8(static_cast<uint8_t>(t.library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                                  : RecordType::ClassWithMembersAndTypes));
        i32(id);
        lps(t.name);
        i32(static_cast<int32_t>(t.members.size()));
        for (const auto& m : t.members) lps(m.first);
        // The layout goes by column: all names, then all kinds, then the extra type data of all
        // members.
        for (const auto& m : t.members) u8(static_cast<uint8_t>(m.second.kind));
        for (const auto& m : t.members) emitTypeInfo(m.second);
        if (!t.library.empty()) i32(libraryId(t.library));
      }
      for (uint32_t k = 0; k < n.count; ++k) {
        const WValue& v = values_[n.first + k];
        // A member declared primitive is bare bytes, while others start with a record code. Nulls
        // are written singly here, without the runs used in arrays.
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
      // As for classes, the library record must precede the array record that names it.
      if (n.element->kind == BinaryType::Class) emitLibrary(n.element->library);
      u8(static_cast<uint8_t>(RecordType::BinaryArray));
      i32(id);
      u8(0);  // single-dimension, zero-based
      i32(1);
      i32(static_cast<int32_t>(n.count));
      u8(static_cast<uint8_t>(n.element->kind));
      emitTypeInfo(*n.element);
      if (n.element->kind == BinaryType::Primitive) {
        for (uint32_t k = 0; k < n.count; ++k) emitPrimitive(values_[n.first + k]);
      } else {
        emitElements(n);
      }
      break;
  }
}

std::vector<uint8_t> ObjectWriter::finish(NodeId root) {
  // An earlier finish() has moved the buffer away, so it is brought back to a known empty state.
  out_.clear();
  size_t typeBytes = 0;
  for (const TypeSlot& t : types_) {
    typeBytes += t.type->name.size() + t.type->library.size() + 16;
    for (const auto& m : t.type->members) typeBytes += m.first.size() + m.second.name.size() + 8;
  }
  // Only an estimate to avoid regrowth; the output may still exceed it.
  out_.reserve(64 + typeBytes + texts_.size() + textSlots_.size() * 6 + values_.size() * 9 + nodes_.size() * 16);
  // Ids belong to one stream. Clearing them all lets finish() run again, also with another root,
  // without references to records of the previous stream.
  for (NodeData& n : nodes_) n.id = 0;
  for (TextSlot& t : textSlots_) t.id = 0;
  for (TypeSlot& t : types_) t.metadataId = 0;
  libraryIds_.clear();
  queue_.reserve(nodes_.size());
  nextId_ = 1;
  // The root gets its id here, because the header names it and no value has to refer to it. A
  // reference back to the root then finds the id set and does not queue it again.
  nodes_[root].id = nextId_++;
  u8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
  i32(nodes_[root].id);
  i32(-1);
  i32(1);
  i32(0);
  queue_.assign(1, root);
  // emitNode() appends to the queue during the loop, so it goes by index and reads the size anew
  // each time. A root holding a new text and a new object, with no library, gives ids 1, 2 and 3.
  // Nodes the root does not reach are not written.
  for (size_t q = 0; q < queue_.size(); ++q) {
    NodeId node = queue_[q];
    emitNode(node, nodes_[node].id);
  }
  u8(static_cast<uint8_t>(RecordType::MessageEnd));
  return std::move(out_);
}

}  // namespace engine::serialization
