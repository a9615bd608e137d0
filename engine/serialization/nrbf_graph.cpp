/*
 * Reads a .NET binary serialization stream into flat arrays of nodes, values, classes and members
 * that refer to each other by index. The public entry points share `parse`, which runs a one-use
 * `Parser` and turns its exceptions into an error result. The parser reads records recursively in
 * stream order, noting object ids and leaving references as raw ids. After the end record it
 * resolves those ids, refuses cycles, and only then stores views into the arrays, because arrays
 * that still grow may move. Positions in the stream and a shared budget bound what a length field
 * can demand.
 */
#include "engine/serialization/nrbf_graph.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/serialization/type_name.h"

namespace engine::serialization {

namespace {

// Bounds the C++ recursion from `objectRecord` through a class or array body and back. Objects
// linked by reference do not count, since they are not read recursively.
constexpr int kMaxNesting = 64;  // inline records inside inline records

// Thrown by `fail` from any depth of the recursion and caught in `parse`, so it does not reach
// callers.
struct ParseError {
  std::string reason;
  size_t offset;
};

/// Ids to indices: a plain list while there are few, a hash map once there are many.
class IdTable {
 public:
  /// False when the id is there already.
  bool add(int32_t id, uint32_t value) {
    // The first definition stays in place when an id repeats; callers turn the false into a parse
    // error.
    if (find(id)) return false;
    if (many_.empty() && few_.size() < kFew) {
      few_.push_back({id, value});
    } else {
      // The 17th id moves the first 16 into the map. From then on `find` ignores `few_`, so the
      // entries left there do no harm.
      if (many_.empty()) many_.insert(few_.begin(), few_.end());
      many_.emplace(id, value);
    }
    return true;
  }
  // The pointer is good only until the next `add`, which may move the entries.
  const uint32_t* find(int32_t id) const {
    if (!many_.empty()) {
      auto it = many_.find(id);
      return it == many_.end() ? nullptr : &it->second;
    }
    for (const auto& e : few_)
      if (e.first == id) return &e.second;
    return nullptr;
  }

 private:
  static constexpr size_t kFew = 16;
  std::vector<std::pair<int32_t, uint32_t>> few_;
  std::unordered_map<int32_t, uint32_t> many_;
};

/// A normalized name during the parse: a view of the stream, or a range of Graph::names.
struct PendingName {
  std::string_view written;
  bool owned = false;
  // An offset rather than a pointer, because `Graph::names` may move while later names are
  // appended.
  uint32_t offset = 0, size = 0;
};

class Parser {
 public:
  Parser(Graph& g, std::span<const uint8_t> data) : g_(g), data_(data) {
    // Room for a typical save file (long class names, few values); larger ones grow.
    g_.nodes.reserve(std::min<size_t>(data_.size() / 32 + 4, 4096));
    g_.values.reserve(std::min<size_t>(data_.size() / 16 + 8, 16384));
    g_.classes.reserve(std::min<size_t>(data_.size() / 128 + 2, 1024));
    g_.members.reserve(std::min<size_t>(data_.size() / 32 + 4, 4096));
    ids_.reserve(std::min<size_t>(data_.size() / 32 + 4, 4096));
    // `classNames_` grows in step with `classes`: one entry per class info, at the same index.
    classNames_.reserve(g_.classes.capacity());
    // Every value takes at least one byte of the stream except the nulls of a null run, which a
    // writer only uses to pad an array it filled: a stream holds at most about twice as many
    // values as it has bytes, and never more than kMaxGraphValues. Nodes and members count too.
    budget_ = std::min<size_t>(data_.size() * 2 + 1024, kMaxGraphValues);
  }

  void run() {
    // The first record must be the header: its code byte, then four 32-bit integers, of which the
    // root id is kept for `resolve`.
    if (u8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      fail("the stream does not start with a header");
    int32_t rootId = i32();
    i32();  // header id: not interpreted
    int32_t major = i32();
    int32_t minor = i32();
    if (major != 1 || minor != 0) fail("unsupported format version");
    while (true) {
      size_t at = pos_;
      uint8_t code = u8();
      if (code == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      if (code == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
        library();
        continue;
      }
      Value v;
      if (!objectRecord(code, v, 0) || v.kind != Value::Kind::Object) {
        // Steps back so that the reported offset is that of the record's code byte, not of the
        // byte after it.
        pos_ = at;
        fail("a record that cannot stand at the top level");
      }
    }
    if (pos_ != data_.size()) fail("bytes after the end of the message");
    // Ids must be resolved before the cycle check, which uses the node index of each object value
    // to index its colour table.
    resolve(rootId);
    checkAcyclic();
    // The arrays are complete: views into them stay valid from here on.
    for (size_t k = 0; k < g_.classes.size(); ++k) {
      ClassInfo& c = g_.classes[k];
      c.members = std::span<const MemberInfo>(g_.members.data() + c.firstMember, c.memberCount);
      c.normalized = view(classNames_[k]);
    }
    for (const auto& [node, name] : elementNames_) g_.nodes[node].elementClass = view(name);
  }

 private:
  // The offset is how far reading has got, usually just past the bad field. For failures after the
  // last record it is the end of the stream.
  [[noreturn]] void fail(std::string reason) { throw ParseError{std::move(reason), pos_}; }

  void need(size_t n) {
    // `pos_` never passes the end, so the subtraction cannot wrap. Adding `n` to `pos_` instead
    // could overflow for a huge `n`.
    if (data_.size() - pos_ < n) fail("the stream ends inside a record");
  }
  uint8_t u8() {
    need(1);
    return data_[pos_++];
  }
  template <class T>
  T fixed() {
    need(sizeof(T));
    T v;
    // Copied bytewise because fields lie at arbitrary offsets, where reading through a cast
    // pointer would be misaligned.
    std::memcpy(&v, data_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;  // little-endian host assumed (checked at compile time below)
  }
  int32_t i32() { return fixed<int32_t>(); }

  /// A length within what is left of the stream.
  uint32_t count(int32_t n, const char* what) {
    // Refuses negative numbers before the cast, which would turn -1 into a huge length. The upper
    // bound is the size of the whole stream, so callers that read or allocate by the result also
    // use `need` or `spend`.
    if (n < 0) fail(std::string("negative ") + what);
    if (static_cast<size_t>(n) > data_.size()) fail(std::string(what) + " larger than the stream");
    return static_cast<uint32_t>(n);
  }

  // Reads a string prefixed by its byte length, stored seven bits per byte with the lowest bits
  // first; the high bit says that another byte follows. The bytes AC 02 give 44 + 2 * 128 = 300.
  // The result is a view of the stream, not a copy.
  std::string_view lps() {
    uint32_t len = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) fail("malformed string length");
      uint8_t b = u8();
      len |= static_cast<uint32_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
      // A fifth length byte must be the last, since its bits already start at bit 28.
      if (shift == 28) fail("malformed string length");
    }
    need(len);
    std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), len);
    if (!validUtf8(s)) fail("a string that is not UTF-8");
    pos_ += len;
    return s;
  }

  static bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      // Plain ASCII, eight bytes at a time.
      while (i + 8 <= s.size()) {
        uint64_t chunk;
        std::memcpy(&chunk, s.data() + i, 8);
        // A set high bit in any of the eight bytes means a non-ASCII character, so the loop below
        // takes over from here byte by byte.
        if (chunk & 0x8080808080808080ull) break;
        i += 8;
      }
      // The fast loop may have used up the string exactly, and `s[i]` would then lie past its end.
      if (i >= s.size()) break;
      auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        ++i;
        continue;
      }
      // `n` is the number of continuation bytes the lead byte announces, or -1 for a byte that
      // cannot start a character.
      int n = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
      if (n < 0 || s.size() - i <= static_cast<size_t>(n)) return false;
      // Keeps the payload bits of the lead byte: five, four or three for `n` of 1, 2 or 3. E2 82
      // AC starts with 2, becomes 0x82 and then 0x20AC.
      uint32_t cp = c & (0x3fu >> n);
      for (int k = 1; k <= n; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xc0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3f);
      }
      static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
      // Refuses characters written longer than necessary, values above the Unicode range and
      // surrogates. C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it fails.
      if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
      i += static_cast<size_t>(n) + 1;
    }
    return true;
  }

  // Called before the arrays grow for members, nodes and array slots, so an exaggerated count
  // fails before memory is taken for it. The budget is shared and nothing is given back: a
  // 100-byte stream gets at most 1224.
  void spend(size_t n) {
    if (n > budget_) fail("more values than a save file holds");
    budget_ -= n;
  }

  void library() {
    int32_t id = i32();
    lps();  // the name is not interpreted
    if (id == 0) fail("library id 0");
    // The stored value is unused; the table serves as a set of declared ids. A library must be
    // declared before a record names it, since `knownLibrary` is asked during the read.
    if (!libraries_.add(id, 0)) fail("a library id defined twice");
  }

  bool knownLibrary(int32_t id) const { return libraries_.find(id) != nullptr; }

  /// Normalizes a name as written; only names with generic arguments change, and only they are stored.
  PendingName normalized(std::string_view written) {
    PendingName p;
    p.written = written;
    // A name without a bracket is kept as written, which avoids both normalizing and storing it.
    if (written.find('[') == std::string_view::npos) return p;
    // One scratch string serves all names, so its buffer can be reused from one call to the next.
    std::string& n = nameScratch_;
    normalizeTypeName(written, n);
    if (n == written) return p;
    p.owned = true;
    p.offset = static_cast<uint32_t>(g_.names.size());
    p.size = static_cast<uint32_t>(n.size());
    g_.names.insert(g_.names.end(), n.begin(), n.end());
    return p;
  }
  // For an owned name the view points into `Graph::names`, so call this only once no more names
  // will be added.
  std::string_view view(const PendingName& p) const {
    return p.owned ? std::string_view(g_.names.data() + p.offset, p.size) : p.written;
  }

  void defineObject(int32_t id, uint32_t node) {
    if (id == 0) fail("object id 0");
    ids_.emplace_back(id, node);  // duplicates are found once all are known (resolve)
  }

  PrimitiveType primitiveCode() {
    uint8_t code = u8();
    if (!isValuePrimitive(code)) fail("unknown primitive type");
    return static_cast<PrimitiveType>(code);
  }

  // Signed integers, booleans, chars and the two time types go to `i`, unsigned integers to `u`,
  // both float types to `f` and decimals to `text`. Readers must pick the field by `prim`.
  Value primitive(PrimitiveType t) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.prim = t;
    switch (t) {
      case PrimitiveType::Boolean: {
        uint8_t b = u8();
        if (b > 1) fail("a boolean that is neither 0 nor 1");
        v.i = b;
        break;
      }
      case PrimitiveType::Byte:
        v.u = u8();
        break;
      case PrimitiveType::SByte:
        v.i = static_cast<int8_t>(u8());
        break;
      case PrimitiveType::Int16:
        v.i = fixed<int16_t>();
        break;
      case PrimitiveType::UInt16:
        v.u = fixed<uint16_t>();
        break;
      case PrimitiveType::Int32:
        v.i = fixed<int32_t>();
        break;
      case PrimitiveType::UInt32:
        v.u = fixed<uint32_t>();
        break;
      case PrimitiveType::Int64:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime:
        v.i = fixed<int64_t>();
        break;
      case PrimitiveType::UInt64:
        v.u = fixed<uint64_t>();
        break;
      case PrimitiveType::Single:
        v.f = fixed<float>();
        break;
      case PrimitiveType::Double:
        v.f = fixed<double>();
        break;
      case PrimitiveType::Char: {
        uint8_t lead = u8();
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
        if (extra < 0) fail("a char that is not UTF-8");
        need(static_cast<size_t>(extra));
        // The lead byte has been consumed already, so the character starts one byte before `pos_`.
        // For C3 A9, `extra` is 1 and the code point is (3 << 6) | 0x29 = 0xE9.
        std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_ - 1), static_cast<size_t>(extra) + 1);
        if (!validUtf8(s)) fail("a char that is not UTF-8");
        uint32_t cp = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int k = 0; k < extra; ++k) cp = (cp << 6) | (data_[pos_ + k] & 0x3f);
        pos_ += static_cast<size_t>(extra);
        v.i = cp;
        break;
      }
      case PrimitiveType::Decimal:
        v.text = lps();
        break;
      default:
        fail("unknown primitive type");
    }
    return v;
  }

  // Reads a class description up to, but not including, its member values. The stream holds all
  // member names, then all type codes, then the extra data of those types that have any, hence the
  // separate passes. Returns the index of the new class info and hands the object's id back
  // through `objectId`.
  uint32_t classInfo(bool withTypes, bool withLibrary, int32_t& objectId) {
    objectId = i32();
    ClassInfo info;
    info.name = lps();
    uint32_t n = count(i32(), "member count");
    spend(n);
    info.firstMember = static_cast<uint32_t>(g_.members.size());
    g_.members.resize(g_.members.size() + n);
    info.memberCount = n;  // `members` is set once the parse ends and the list no longer moves
    // This span is usable here because nothing in this function adds to `g_.members` after the
    // resize above.
    const std::span<MemberInfo> members(g_.members.data() + info.firstMember, n);
    for (auto& m : members) m.name = lps();
    // Without types there is no telling which members are bare primitives and which are records,
    // so the body could not be read.
    if (!withTypes) fail("class records without member types are not supported");
    for (auto& m : members) {
      uint8_t code = u8();
      if (code > 7) fail("unknown member type");
      m.type = static_cast<BinaryType>(code);
    }
    for (auto& m : members) {
      switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
          m.prim = primitiveCode();
          if (m.prim == PrimitiveType::None) fail("unknown primitive type");
          break;
        case BinaryType::SystemClass:
          m.typeName = lps();
          break;
        case BinaryType::Class:
          m.typeName = lps();
          m.libraryId = i32();
          if (!knownLibrary(m.libraryId)) fail("a member type in an undeclared library");
          break;
        default:
          break;
      }
    }
    if (withLibrary) {
      info.libraryId = i32();
      if (!knownLibrary(info.libraryId)) fail("a class in an undeclared library");
    }
    // Pushed together with the class, so that both lists keep the same indices.
    classNames_.push_back(normalized(info.name));
    g_.classes.push_back(info);
    return static_cast<uint32_t>(g_.classes.size() - 1);
  }

  static Node makeNode(Node::Kind kind, int32_t id) {
    Node n;
    n.kind = kind;
    n.id = id;
    return n;
  }

  // Callers keep the returned index rather than a reference, since adding a node may move the
  // others.
  uint32_t newNode(Node n) {
    spend(1);
    g_.nodes.push_back(std::move(n));
    return static_cast<uint32_t>(g_.nodes.size() - 1);
  }

  Value objectValue(uint32_t node) {
    Value v;
    v.kind = Value::Kind::Object;
    v.node = node;
    return v;
  }

  /// Class record body: values of the members in order.
  uint32_t classBody(int32_t id, uint32_t info, int depth) {
    Node created = makeNode(Node::Kind::Class, id);
    created.classInfo = info;
    const size_t n = g_.classes[info].memberCount;
    // Both numbers are copied out because a nested class record may add to `g_.classes` and move
    // it.
    const uint32_t firstMember = g_.classes[info].firstMember;
    created.first = static_cast<uint32_t>(g_.values.size());
    created.count = static_cast<uint32_t>(n);
    uint32_t node = newNode(std::move(created));
    defineObject(id, node);
    // Slots are reserved first; nested records append their own values after them.
    g_.values.resize(g_.values.size() + n);
    // For an outer class with two members, the first an inline class with three, the outer values
    // take slots 0 and 1 and the inner ones 2 to 4. Each node's values thus stay contiguous.
    for (size_t k = 0; k < n; ++k) {
      const MemberInfo& m = g_.members[firstMember + k];  // re-fetched: members may grow
      Value v;
      if (m.type == BinaryType::Primitive) {
        // A primitive member is stored bare, with no record code before it; its type comes from
        // the class description.
        v = primitive(m.prim);
      } else {
        memberOrElement(v, depth, false, m.type);
      }
      // Stored through indices after the nested read, which may have moved both `g_.nodes` and
      // `g_.values`.
      g_.values[g_.nodes[node].first + k] = v;
    }
    return node;
  }

  /// Reads one record in member or element position. Returns the length of a null run (elements
  /// only; 0 otherwise) or stores the value in `out`.
  uint32_t memberOrElement(Value& out, int depth, bool element, BinaryType declared) {
    // Library declarations may stand before the actual record, so they are taken in until one
    // yields a value or a null run.
    while (true) {
      uint8_t code = u8();
      if (code == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
        library();
        continue;
      }
      switch (static_cast<RecordType>(code)) {
        case RecordType::ObjectNull:
          out = Value{};
          return 0;
        case RecordType::MemberReference: {
          int32_t ref = i32();
          if (ref == 0) fail("a reference to object 0");
          out = Value{};
          out.kind = Value::Kind::Object;
          // The target may come later in the stream, so the reference keeps its id in `i` until
          // `resolve` replaces it with a node index.
          out.node = kUnresolved;
          out.i = ref;  // resolved once the whole stream is read
          return 0;
        }
        case RecordType::MemberPrimitiveTyped: {
          if (declared != BinaryType::Object) fail("a boxed primitive where no object is declared");
          out = primitive(primitiveCode());
          return 0;
        }
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          if (!element) fail("a run of nulls outside an array");
          uint32_t n =
              code == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? u8() : count(i32(), "null run");
          // A return of 0 tells the caller that a value was stored, so an empty run could not be
          // told apart from one.
          if (n == 0) fail("an empty run of nulls");
          return n;
        }
        default: {
          if (!objectRecord(code, out, depth + 1)) fail("an unexpected record");
          return 0;
        }
      }
    }
  }

  static constexpr uint32_t kUnresolved = 0xffffffffu;

  /// Class, string or array record starting after its code. False for any other code.
  bool objectRecord(uint8_t code, Value& out, int depth) {
    // Top-level records have depth 0 and each inline record adds one, so depth 64 is accepted and
    // 65 refused.
    if (depth > kMaxNesting) fail("records nested too deeply");
    switch (static_cast<RecordType>(code)) {
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembers: {
        bool withTypes = code == 4 || code == 5;
        bool withLibrary = code == 5 || code == 3;
        int32_t id = 0;
        uint32_t info = classInfo(withTypes, withLibrary, id);
        // Registered before the body is read, so that a record nested in it can already reuse this
        // class, as in a linked list whose next node is written inline.
        defineMetadata(id, info);
        out = objectValue(classBody(id, info, depth));
        return true;
      }
      case RecordType::ClassWithId: {
        int32_t id = i32();
        int32_t metaId = i32();
        const uint32_t* info = metadata_.find(metaId);
        // The lending record must come earlier in the stream. Nodes that reuse metadata share one
        // class info index, which is passed by value before the body can add to the table.
        if (!info) fail("a class record reusing unknown metadata");
        // Only records that carry metadata can lend it: a ClassWithId defines none.
        out = objectValue(classBody(id, *info, depth));
        return true;
      }
      case RecordType::BinaryObjectString: {
        int32_t id = i32();
        std::string_view s = lps();
        Node str = makeNode(Node::Kind::String, id);
        str.text = s;
        uint32_t node = newNode(std::move(str));
        defineObject(id, node);
        out = objectValue(node);
        return true;
      }
      case RecordType::ArraySinglePrimitive: {
        int32_t id = i32();
        uint32_t len = count(i32(), "array length");
        PrimitiveType t = primitiveCode();
        Node n = makeNode(Node::Kind::Array, id);
        n.elementType = BinaryType::Primitive;
        n.elementPrim = t;
        out = objectValue(primitiveArray(n, len));
        return true;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        int32_t id = i32();
        uint32_t len = count(i32(), "array length");
        Node n = makeNode(Node::Kind::Array, id);
        n.elementType = code == 16 ? BinaryType::Object : BinaryType::String;
        out = objectValue(recordArray(n, len, depth));
        return true;
      }
      case RecordType::BinaryArray: {
        int32_t id = i32();
        uint8_t shape = u8();
        int32_t rank = i32();
        // With one dimension and this shape, a single length follows and no lower bounds, which
        // the reads below rely on.
        if (shape != 0 || rank != 1) fail("only single-dimension arrays are supported");
        uint32_t len = count(i32(), "array length");
        uint8_t t = u8();
        if (t > 7) fail("unknown array element type");
        Node n = makeNode(Node::Kind::Array, id);
        n.elementType = static_cast<BinaryType>(t);
        bool named = false;
        PendingName elementName;
        switch (n.elementType) {
          case BinaryType::Primitive:
          case BinaryType::PrimitiveArray:
            n.elementPrim = primitiveCode();
            break;
          case BinaryType::SystemClass:
            elementName = normalized(lps());
            named = true;
            break;
          case BinaryType::Class:
            elementName = normalized(lps());
            named = true;
            if (!knownLibrary(i32())) fail("an array element type in an undeclared library");
            break;
          default:
            break;
        }
        // The array's node comes next (primitiveArray, recordArray).
        if (named) elementNames_.emplace_back(static_cast<uint32_t>(g_.nodes.size()), elementName);
        // Only primitives are packed without record codes. Elements that are themselves primitive
        // arrays come as records or references.
        if (n.elementType == BinaryType::Primitive)
          out = objectValue(primitiveArray(n, len));
        else
          out = objectValue(recordArray(n, len, depth));
        return true;
      }
      default:
        return false;
    }
  }

  void defineMetadata(int32_t id, uint32_t info) {
    if (!metadata_.add(id, info)) fail("an object id defined twice");
  }

  uint32_t primitiveArray(Node n, uint32_t len) {
    int size = primitiveSize(n.elementPrim);
    // A positive size lets the whole array be checked at once: 1000 elements of four bytes need
    // 4000 bytes left. Otherwise each element takes at least one byte. Either way a false length
    // fails before the values are reserved.
    if (size > 0)
      need(static_cast<size_t>(len) * static_cast<size_t>(size));
    else
      need(len);
    spend(len);
    n.first = static_cast<uint32_t>(g_.values.size());
    n.count = len;
    uint32_t node = newNode(std::move(n));
    // `n` has been moved from, so its fields are read back from the stored node.
    defineObject(g_.nodes[node].id, node);
    const PrimitiveType t = g_.nodes[node].elementPrim;
    g_.values.reserve(g_.values.size() + len);
    // Primitives contain no records, so plain appending keeps the elements contiguous without
    // reserving slots first.
    for (uint32_t k = 0; k < len; ++k) g_.values.push_back(primitive(t));
    return node;
  }

  // Reads elements until `len` slots are filled, where one record may fill many. With length 5, a
  // value, a run of three nulls and a value take `filled` to 1, 4 and 5. Length 0 reads no
  // records.
  uint32_t recordArray(Node n, uint32_t len, int depth) {
    spend(len);
    BinaryType declared = n.elementType;
    const size_t first = g_.values.size();
    n.first = static_cast<uint32_t>(first);
    n.count = len;
    uint32_t node = newNode(std::move(n));
    defineObject(g_.nodes[node].id, node);
    // Slots are reserved first; nested records append their own values after them.
    g_.values.resize(first + len);
    uint32_t filled = 0;
    while (filled < len) {
      Value v;
      uint32_t nulls = memberOrElement(v, depth, true, declared);
      if (nulls > 0) {
        // Compared with the slots left rather than by adding to `filled`, so the check cannot
        // overflow.
        if (nulls > len - filled) fail("a run of nulls past the end of its array");
        filled += nulls;  // the slots already hold nulls
      } else {
        if (declared == BinaryType::String && v.kind == Value::Kind::Primitive) fail("a primitive in a string array");
        g_.values[first + filled++] = v;
      }
    }
    return node;
  }

  uint32_t lookup(int32_t id) const {
    // Needs `ids_` sorted, so it is usable only after the sort in `resolve`. Node 0 is the
    // smallest possible second half, so the search lands on the first entry with this id.
    auto it = std::lower_bound(ids_.begin(), ids_.end(), std::pair<int32_t, uint32_t>(id, 0));
    if (it == ids_.end() || it->first != id) return kUnresolved;
    return it->second;
  }

  void resolve(int32_t rootId) {
    std::sort(ids_.begin(), ids_.end());
    // Sorting puts equal ids side by side, so comparing neighbours finds every duplicate.
    for (size_t k = 1; k < ids_.size(); ++k)
      if (ids_[k].first == ids_[k - 1].first) fail("an object id defined twice");
    for (Value& v : g_.values) {
      if (v.kind == Value::Kind::Object && v.node == kUnresolved) {
        v.node = lookup(static_cast<int32_t>(v.i));
        if (v.node == kUnresolved) fail("a reference to an object that is not in the stream");
        // Clears the raw id, so that a resolved reference looks the same as an object read inline.
        v.i = 0;
      }
    }
    g_.root = lookup(rootId);
    if (g_.root == kUnresolved) fail("the root object is not in the stream");
  }

  // Grey nodes are on the current path, black ones are finished. An object shared by two parents
  // is black at the second visit and passes; A to B and back to A meets a grey node and fails. An
  // explicit stack is used because chains of references can be far longer than `kMaxNesting`.
  void checkAcyclic() {
    // Iterative depth-first walk; a reference back to a node on the current path is a cycle.
    enum : uint8_t { White, Grey, Black };
    std::vector<uint8_t> color(g_.nodes.size(), White);
    std::vector<std::pair<uint32_t, uint32_t>> stack;  // node, next child offset
    // Starts from every node and not just the root, so a cycle the root cannot reach is refused
    // too.
    for (uint32_t start = 0; start < g_.nodes.size(); ++start) {
      if (color[start] != White) continue;
      stack.push_back({start, 0});
      color[start] = Grey;
      while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const Node& n = g_.nodes[node];
        if (n.kind == Node::Kind::String || next >= n.count) {
          color[node] = Black;
          stack.pop_back();
          continue;
        }
        // `next` is advanced here, before the push below, which may move the stack and leave
        // `node` and `next` dangling.
        const Value& v = g_.values[n.first + next++];
        if (v.kind != Value::Kind::Object) continue;
        if (color[v.node] == Grey) fail("a reference cycle");
        if (color[v.node] == White) {
          color[v.node] = Grey;
          stack.push_back({v.node, 0});
        }
      }
    }
  }

  Graph& g_;
  std::span<const uint8_t> data_;
  // Never greater than the size of `data_`; `need` relies on this.
  size_t pos_ = 0;
  size_t budget_ = 0;
  IdTable libraries_;                              // library ids
  std::vector<std::pair<int32_t, uint32_t>> ids_;  // object id, node
  IdTable metadata_;                               // object id of a class record -> class info
  std::vector<PendingName> classNames_;            // per class info
  std::string nameScratch_;
  std::vector<std::pair<uint32_t, PendingName>> elementNames_;  // array node, its element class
};

// `fixed` copies the stream's little-endian bytes straight into the value, so another byte order
// would give wrong numbers.
static_assert(std::endian::native == std::endian::little, "the reader assumes a little-endian host");

}  // namespace

namespace {

ParseResult parse(std::span<const uint8_t> bytes, bool copy) {
  ParseResult result;
  if (copy) {
    // The copy is made before the parser starts, so that its views point into the graph's own
    // bytes and not the caller's.
    result.graph.bytes.assign(bytes.begin(), bytes.end());
    bytes = result.graph.bytes;
  }
  try {
    Parser parser(result.graph, bytes);
    parser.run();
    result.ok = true;
  } catch (const ParseError& e) {
    result.error = e.reason;
    result.offset = e.offset;
    // Drops whatever was built before the failure, so a failed parse does not hand out a
    // half-filled graph with unresolved references.
    result.graph = Graph{};
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
    result.graph = Graph{};
  }
  return result;
}

}  // namespace

// The caller may release its buffer after the call, since the parser worked on the graph's copy.
ParseResult parseGraph(std::span<const uint8_t> bytes) { return parse(bytes, true); }

// Saves the copy, but names and strings may be views of the caller's buffer, so keep it alive and
// unchanged as long as the graph is in use.
ParseResult parseGraphInPlace(std::span<const uint8_t> bytes) { return parse(bytes, false); }

}  // namespace engine::serialization
