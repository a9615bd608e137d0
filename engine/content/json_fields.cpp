/*
 * Reads described fields out of JSON and writes them back into it. An object's field description
 * drives both sides: it visits plain values and enters lists, elements and records, and each side
 * keeps the nodes it is inside on a stack whose top is where names are looked up. The reader
 * leaves a field alone when its key is absent, reports wrong values with file and path, and marks
 * the keys asked for. Leaving a record, or finish for the root, reports the remaining keys, so
 * finish must come after the description.
 */
#include "engine/content/json_fields.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine::content {

using nlohmann::json;

JsonFieldReader::JsonFieldReader(const json& node, ContentReport& report, std::string file, std::string path,
                                 RefResolver resolver, std::set<std::string> reserved)
    : report_(report),
      file_(std::move(file)),
      rootPath_(std::move(path)),
      resolver_(std::move(resolver)),
      reserved_(std::move(reserved)) {
  // The root frame, which leave does not pop; the node is kept by pointer, so the JSON must
  // outlive the reader.
  push(&node, nullptr, 0, false);
}

void JsonFieldReader::push(const json* node, const std::string* key, size_t index, bool element) {
  Frame f;
  f.node = node;
  f.key = key;
  f.index = index;
  f.element = element;
  // All frames share used_, each owning the part from usedBegin on. If the root has claimed 3 keys
  // when a record is entered, the record's claims start at 3, and leaving it cuts the list back to
  // 3.
  f.usedBegin = static_cast<uint32_t>(used_.size());
  stack_.push_back(f);
}

// Starts at frame 1 because rootPath_ stands for the root. With root path "fields", list "waves",
// element 2 and name "count" it gives "fields.waves[2].count".
std::string JsonFieldReader::pathOf(std::string_view name) const {
  std::string p = rootPath_;
  for (size_t i = 1; i < stack_.size(); ++i) {
    const Frame& f = stack_[i];
    if (f.element) {
      p += "[";
      p += std::to_string(f.index);
      p += "]";
    } else if (f.key) {  // (a frame entered by an empty name is its parent's node again)
      if (!p.empty()) p += ".";
      p += *f.key;
    }
  }
  if (!name.empty()) {
    if (!p.empty()) p += ".";
    p.append(name);
  }
  return p;
}

void JsonFieldReader::reportUnusedOfTop() {
  const Frame& f = stack_.back();
  if (f.element || !f.node->is_object()) return;
  const bool root = stack_.size() == 1;
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    const std::string& key = it.key();
    bool claimed = false;
    // Claims are compared by the address of the key inside the JSON, not by its text, so the JSON
    // must not change while it is read.
    for (size_t i = f.usedBegin; i < used_.size() && !claimed; ++i) claimed = used_[i] == &key;
    if (claimed || (root && reserved_.count(key))) continue;
    report_.add(file_, pathOf(key), "unknown field");
  }
}

void JsonFieldReader::finish() {
  // Frames left open (a description that entered without leaving) are not checked.
  while (stack_.size() > 1) {
    used_.resize(stack_.back().usedBegin);
    stack_.pop_back();
  }
  if (!stack_.empty()) reportUnusedOfTop();
}

const json* JsonFieldReader::find(std::string_view name, const std::string** keyOut) {
  const Frame& f = stack_.back();
  if (name.empty()) return f.node;  // the frame itself (no key of its own)
  if (!f.node->is_object()) return nullptr;
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  const std::string* key = &it.key();
  bool claimed = false;
  for (size_t i = f.usedBegin; i < used_.size() && !claimed; ++i) claimed = used_[i] == key;
  // A key is claimed by being looked up, even if its value then proves wrong, so one mistake is
  // not also reported as an unknown field.
  if (!claimed) used_.push_back(key);
  if (keyOut) *keyOut = key;
  return &*it;
}

void JsonFieldReader::wrong(std::string_view name, const char* expected) {
  report_.add(file_, pathOf(name), std::string("expected ") + expected);
}

template <int N>
bool JsonFieldReader::readFloats(const json& j, float (&out)[N]) {
  return toFloats(j, out);
}

void JsonFieldReader::visit(std::string_view name, bool& v) {
  const json* j = find(name);
  if (!j) return;
  if (!j->is_boolean()) return wrong(name, "true or false");
  v = j->get<bool>();
}

void JsonFieldReader::visit(std::string_view name, int32_t& v) {
  if (const json* j = find(name); j && !toInteger(*j, v)) wrong(name, "a whole number (32-bit)");
}
void JsonFieldReader::visit(std::string_view name, uint32_t& v) {
  if (const json* j = find(name); j && !toInteger(*j, v)) wrong(name, "a whole number >= 0 (32-bit)");
}
void JsonFieldReader::visit(std::string_view name, int64_t& v) {
  if (const json* j = find(name); j && !toInteger(*j, v)) wrong(name, "a whole number");
}
void JsonFieldReader::visit(std::string_view name, float& v) {
  const json* j = find(name);
  if (!j) return;
  if (!toFloat(*j, v)) return wrong(name, "a finite number in float range");
}
void JsonFieldReader::visit(std::string_view name, double& v) {
  const json* j = find(name);
  if (!j) return;
  if (!toDouble(*j, v)) return wrong(name, "a finite number");
}
void JsonFieldReader::visit(std::string_view name, std::string& v) {
  const json* j = find(name);
  if (!j) return;
  if (!j->is_string()) return wrong(name, "text");
  v = j->get<std::string>();
}
void JsonFieldReader::visit(std::string_view name, glm::vec2& v) {
  const json* j = find(name);
  if (!j) return;
  // Read into a temporary so that a wrong list leaves v as it was; the other vector types do the
  // same.
  float f[2];
  if (!readFloats(*j, f)) return wrong(name, "[x, y]");
  v = {f[0], f[1]};
}
void JsonFieldReader::visit(std::string_view name, glm::vec3& v) {
  const json* j = find(name);
  if (!j) return;
  float f[3];
  if (!readFloats(*j, f)) return wrong(name, "[x, y, z]");
  v = {f[0], f[1], f[2]};
}
void JsonFieldReader::visit(std::string_view name, glm::vec4& v) {
  const json* j = find(name);
  if (!j) return;
  float f[4];
  if (!readFloats(*j, f)) return wrong(name, "[x, y, z, w]");
  v = {f[0], f[1], f[2], f[3]};
}
// Three numbers are Euler angles in degrees, four a quaternion in x, y, z, w order, while glm's
// constructor takes w first. A length near zero is refused because it cannot be normalized; [0, 0,
// 0, 2] has length 2 and becomes the identity.
void JsonFieldReader::visit(std::string_view name, glm::quat& v) {
  const json* j = find(name);
  if (!j) return;
  float e[3], q[4];
  if (readFloats(*j, e)) {
    v = eulerToQuat({e[0], e[1], e[2]});
  } else if (readFloats(*j, q) && glm::length(glm::vec4(q[0], q[1], q[2], q[3])) > 1e-6f) {
    v = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
  } else {
    wrong(name, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  }
}

namespace {
// "#ff8000" gives r = 255/255 = 1, g = 128/255, about 0.502, b = 0 and, without a fourth pair, a =
// 1. The result is collected in out, so c changes only when every digit is valid.
bool parseHexColor(const std::string& s, Color& c) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  auto hex = [&](size_t i, float& out) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char ch = s[k];
      int d = (ch >= '0' && ch <= '9')   ? ch - '0'
              : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                         : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out = static_cast<float>(v) / 255.0f;
    return true;
  };
  Color out;
  if (!hex(1, out.r) || !hex(3, out.g) || !hex(5, out.b)) return false;
  out.a = 1;
  if (s.size() == 9 && !hex(7, out.a)) return false;
  c = out;
  return true;
}
}  // namespace

void JsonFieldReader::visit(std::string_view name, Color& v) {
  const json* j = find(name);
  if (!j) return;
  float f3[3], f4[4];
  if (j->is_string() && parseHexColor(j->get<std::string>(), v)) return;
  if (readFloats(*j, f4)) {
    v = {f4[0], f4[1], f4[2], f4[3]};
  } else if (readFloats(*j, f3)) {
    v = {f3[0], f3[1], f3[2], 1};
  } else {
    wrong(name, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
  }
}

void JsonFieldReader::visit(std::string_view name, Curve& v) {
  const json* j = find(name);
  if (!j) return;
  if (!j->is_array()) return wrong(name, "a list of keys [time, value(, inTangent, outTangent)]");
  // Keys are gathered apart so that one bad key leaves the whole curve as it was. A key of two
  // numbers gets flat tangents: [1, 5] becomes time 1, value 5, tangents 0 and 0.
  std::vector<Keyframe> keys;
  for (const json& k : *j) {
    float two[2], four[4];
    if (readFloats(k, four)) {
      keys.push_back({four[0], four[1], four[2], four[3]});
    } else if (readFloats(k, two)) {
      keys.push_back({two[0], two[1], 0, 0});
    } else {
      return wrong(name, "a list of keys [time, value(, inTangent, outTangent)]");
    }
  }
  v.setKeys(std::move(keys));
}

void JsonFieldReader::visitEnum(std::string_view name, int64_t& value, const EnumInfo& info) {
  const json* j = find(name);
  if (!j) return;
  if (!j->is_string()) return wrong(name, ("a name of " + info.name).c_str());
  auto found = info.valueOf(j->get<std::string>());
  if (!found) {
    report_.add(file_, pathOf(name), "unknown value \"" + j->get<std::string>() + "\" of " + info.name);
    return;
  }
  value = *found;
}

// Null clears the slot. "@door" asks the resolver for "door" and must find it, while "#42" is
// passed on whole, so the resolver can tell the two apart, and clears the slot when nothing is
// found. A target of the wrong class is reported and the slot is left as it was.
void JsonFieldReader::visitRef(std::string_view name, RefSlot slot) {
  const json* j = find(name);
  if (!j) return;
  if (j->is_null()) {
    slot.assign(nullptr);
    return;
  }
  if (!j->is_string() || j->get<std::string>().size() < 2 ||
      (j->get<std::string>()[0] != '@' && j->get<std::string>()[0] != '#'))
    return wrong(name, "a reference \"@id\" or null");
  std::string text = j->get<std::string>();
  Object* target = nullptr;
  if (text[0] == '@') {
    target = resolver_ ? resolver_(text.substr(1)) : nullptr;
    if (!target) {
      report_.add(file_, pathOf(name), "dangling reference " + text);
      return;
    }
  } else {
    // "#<id>": an object outside the copied set (written by JsonFieldWriter); absent when gone.
    target = nullptr;
    if (resolver_) target = resolver_(text);
    if (!target) {
      slot.assign(nullptr);
      return;
    }
  }
  if (!slot.accepts(target)) {
    report_.add(file_, pathOf(name), "reference " + text + " is not a " + std::string(slot.expected.name()));
    return;
  }
  slot.assign(target);
}

// Takes over the name without looking the asset up; a non-empty name is also listed with its kind
// in the report's assetRefs.
void JsonFieldReader::visitAsset(std::string_view name, AssetRefBase& ref, const char* kind) {
  const json* j = find(name);
  if (!j) return;
  if (j->is_null()) {
    ref.name.clear();
    return;
  }
  if (!j->is_string()) return wrong(name, "an asset name");
  ref.name.assign(j->get_ref<const std::string&>());
  if (!ref.name.empty()) report_.assetRefs.emplace_back(kind, std::string(ref.name));
}

// An absent or wrong list gives back currentSize and false with no frame pushed, so leave may
// follow only a true result. On true, count is the JSON list's length, which can be 0.
bool JsonFieldReader::enterList(std::string_view name, size_t currentSize, size_t& count) {
  const std::string* key = nullptr;
  const json* j = find(name, &key);
  count = currentSize;
  if (!j) return false;
  if (!j->is_array()) {
    wrong(name, "a list");
    return false;
  }
  count = j->size();
  push(j, key, 0, false);
  return true;
}

// The list must be on top of the stack, so each element has to be left before the next is entered;
// index must be below the count enterList gave.
void JsonFieldReader::enterElement(size_t index) {
  const Frame& list = stack_.back();
  push(&(*list.node)[index], nullptr, index, true);
}

bool JsonFieldReader::enterRecord(std::string_view name) {
  const std::string* key = nullptr;
  const json* j = find(name, &key);
  if (!j) return false;
  if (!j->is_object()) {
    wrong(name, "a record { ... }");
    return false;
  }
  push(j, key, 0, false);
  return true;
}

void JsonFieldReader::outOfRange(std::string_view name, std::string_view allowed) {
  report_.correct(file_, pathOf(name),
                  "out of range, expected " + std::string(allowed) + "; the nearest allowed value is used");
}

void JsonFieldReader::leave() {
  if (stack_.size() <= 1) return;
  // The unused check needs this frame's claims, so it must run before they are cut off.
  reportUnusedOfTop();
  used_.resize(stack_.back().usedBegin);
  stack_.pop_back();
}

// Writer ----------------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter(json& out, LocalIdOf localId) : localId_(std::move(localId)) {
  // An existing object keeps its other keys, so fields can be added to a node that already holds
  // some; any other value is replaced.
  if (!out.is_object()) out = json::object();
  stack_.push_back(&out);
}

json& JsonFieldWriter::slot(std::string_view name) {
  json& top = *stack_.back();
  // An empty name is the open node itself, so putting a value there replaces it whole, for
  // instance the null that enterList left for an element.
  if (name.empty()) return top;
  return top[std::string(name)];
}

void JsonFieldWriter::put(std::string_view name, json value) { slot(name) = std::move(value); }

void JsonFieldWriter::visit(std::string_view name, Curve& v) {
  json keys = json::array();
  for (const Keyframe& k : v.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  put(name, std::move(keys));
}

void JsonFieldWriter::visitEnum(std::string_view name, int64_t& value, const EnumInfo& info) {
  const std::string* n = info.nameOf(value);
  put(name, n ? json(*n) : json(value));
}

// An object with a local id is written as "@" and that id; one without, or with no localId_ given,
// as "#" and its own number, such as "#42".
void JsonFieldWriter::visitRef(std::string_view name, RefSlot slot) {
  if (slot.current.isNone()) return put(name, nullptr);
  std::string local = localId_ ? localId_(slot.current) : "";
  // Built by appending: "literal" + a temporary string trips GCC 12's -Wrestrict at -O3.
  std::string ref(local.empty() ? "#" : "@");
  ref += local.empty() ? std::to_string(slot.current.value()) : local;
  put(name, ref);
}

bool JsonFieldWriter::enterList(std::string_view name, size_t currentSize, size_t& count) {
  json& list = slot(name);
  list = json::array();
  // Every element is made before one is entered: growing the array later could move its elements
  // and break the pointers on stack_.
  for (size_t i = 0; i < currentSize; ++i) list.push_back(nullptr);
  count = currentSize;
  stack_.push_back(&list);
  return true;
}

void JsonFieldWriter::enterElement(size_t index) { stack_.push_back(&(*stack_.back())[index]); }

bool JsonFieldWriter::enterRecord(std::string_view name) {
  json& r = slot(name);
  // Starts from an empty record, so keys of an earlier value under this name do not remain.
  r = json::object();
  stack_.push_back(&r);
  return true;
}

}  // namespace engine::content
