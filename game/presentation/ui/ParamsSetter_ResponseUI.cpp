/*
 * Parses text specs and writes their values into another component through its describeFields.
 * After the optional frame delay, applyAll hands each spec to tweakParam, which splits it and lets
 * a FieldWriter visit the target's fields. The writer's outcome decides whether the list goes on.
 * Specs applied before a failure stay applied.
 */
#include "game/presentation/ui/ParamsSetter_ResponseUI.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace hw {

namespace {

// Removes whitespace inside the text as well as around it, so a string value arrives without
// spaces. The unsigned char parameter matters because isspace is undefined for negative values.
std::string stripBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

std::string removeChars(std::string s, std::string_view chars) {
  s.erase(std::remove_if(s.begin(), s.end(), [&](char c) { return chars.find(c) != std::string_view::npos; }), s.end());
  return s;
}

std::optional<float> toFloat(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // strtof stops at the first character it cannot use, so the whole text must be consumed: "1.5"
  // converts, "1.5x" does not.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<int32_t> toInt(const std::string& s) {
  int32_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars does not accept a leading plus sign, so it is skipped first.
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  // Text left over after the number and values outside 32 bits both give no result; "2147483648"
  // is rejected.
  if (s.empty() || r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

// Empty pieces are kept, so "1,,2" yields three parts and an empty text yields one. The vector
// visits rely on this count.
std::vector<std::string> splitComma(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Starts as NotFound and leaves that state at the first field whose name matches; tweakParam turns
// the other results into a log message or success.
enum class Outcome { NotFound, Written, WrongKind, BadValue };

// Finds one described leaf field by name and writes the converted value into it.
class FieldWriter : public engine::FieldVisitor {
 public:
  FieldWriter(std::string name, std::string type, std::string value)
      : name_(std::move(name)), type_(std::move(type)), value_(std::move(value)) {}
  Outcome outcome = Outcome::NotFound;

  void visit(std::string_view n, bool& v) override {
    if (!hit(n, "bool")) return;
    // Lowercased on a copy, so "True" and "FALSE" are accepted too.
    std::string l = value_;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    if (l == "true")
      v = true, outcome = Outcome::Written;
    else if (l == "false")
      v = false, outcome = Outcome::Written;
    else
      outcome = Outcome::BadValue;
  }
  void visit(std::string_view n, int32_t& v) override {
    if (!hit(n, "int")) return;
    if (auto x = toInt(value_))
      v = *x, outcome = Outcome::Written;
    else
      outcome = Outcome::BadValue;
  }
  void visit(std::string_view n, float& v) override {
    if (!hit(n, "float")) return;
    if (auto x = toFloat(value_))
      v = *x, outcome = Outcome::Written;
    else
      outcome = Outcome::BadValue;
  }
  void visit(std::string_view n, std::string& v) override {
    if (!hit(n, "string")) return;
    v = value_;
    outcome = Outcome::Written;
  }
  void visit(std::string_view n, glm::vec2& v) override {
    if (!hit(n, "vector2")) return;
    auto parts = splitComma(value_);
    // The count must match exactly: "(1,2,3)" is a bad value for a vector2.
    if (parts.size() != 2) return void(outcome = Outcome::BadValue);
    // Brackets and semicolons are stripped before conversion, so "(1,2)" and "1,2" give the same
    // vector.
    auto x = toFloat(removeChars(parts[0], "(;")), y = toFloat(removeChars(parts[1], ");"));
    if (!x || !y) return void(outcome = Outcome::BadValue);
    v = {*x, *y};
    outcome = Outcome::Written;
  }
  void visit(std::string_view n, glm::vec3& v) override {
    if (!hit(n, "vector3")) return;
    auto parts = splitComma(value_);
    if (parts.size() != 3) return void(outcome = Outcome::BadValue);
    auto x = toFloat(removeChars(parts[0], "(;")), y = toFloat(removeChars(parts[1], ";")),
         z = toFloat(removeChars(parts[2], ");"));
    // All parts are checked before the assignment, so a bad component never leaves the field half
    // written.
    if (!x || !y || !z) return void(outcome = Outcome::BadValue);
    v = {*x, *y, *z};
    outcome = Outcome::Written;
  }
  // Kinds the specs cannot write: a matching name is a field of another kind.
  void visit(std::string_view n, uint32_t&) override { other(n); }
  void visit(std::string_view n, int64_t&) override { other(n); }
  void visit(std::string_view n, double&) override { other(n); }
  void visit(std::string_view n, glm::vec4&) override { other(n); }
  void visit(std::string_view n, glm::quat&) override { other(n); }
  void visit(std::string_view n, engine::Color&) override { other(n); }
  void visit(std::string_view n, engine::Curve&) override { other(n); }
  void visitEnum(std::string_view n, int64_t&, const engine::EnumInfo&) override { other(n); }
  void visitRef(std::string_view n, engine::RefSlot) override { other(n); }
  void visitAsset(std::string_view n, engine::AssetRefBase&, const char*) override { other(n); }
  // A list counts as one field of another kind. Returning false declines to enter it, as
  // enterRecord does for records.
  bool enterList(std::string_view n, size_t, size_t&) override {
    other(n);
    return false;
  }
  void enterElement(size_t) override {}
  bool enterRecord(std::string_view n) override {
    other(n);
    return false;
  }
  void leave() override {}
  bool isReading() const override { return true; }

 private:
  // True only for the first field with the wanted name and a matching type word. Once an outcome
  // is set, later fields of the same name are ignored. Names are compared with their case.
  bool hit(std::string_view n, std::string_view kind) {
    if (outcome != Outcome::NotFound || n != name_) return false;
    if (type_ != kind) {
      outcome = Outcome::WrongKind;
      return false;
    }
    return true;
  }
  void other(std::string_view n) {
    if (outcome == Outcome::NotFound && n == name_) outcome = Outcome::WrongKind;
  }
  std::string name_, type_, value_;
};

}  // namespace

void ParamsSetter_ResponseUI::onCreated() {
  // Without a delay the specs are applied inside creation, and no sequence is started.
  if (skipNumFramesBeforeAdjust <= 0) {
    applyAll();
    return;
  }
  startSequence(adjust(engine::Handle<ParamsSetter_ResponseUI>(this), skipNumFramesBeforeAdjust));
}

// Takes a handle instead of using this, because the component may be destroyed during the wait;
// the handle is resolved only afterwards.
engine::Sequence ParamsSetter_ResponseUI::adjust(engine::Handle<ParamsSetter_ResponseUI> self, int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  if (ParamsSetter_ResponseUI* p = self.get()) p->applyAll();
}

void ParamsSetter_ResponseUI::applyAll() {
  for (const std::string& spec : _paramName_type_value)
    if (!tweakParam(spec)) return;
}

bool ParamsSetter_ResponseUI::tweakParam(const std::string& paramSettings) {
  // Both angle brackets act as plain separators: "size<Vector2>(1, 2)" becomes "size", "Vector2"
  // and "(1, 2)". Parts after the third are ignored, so a value cannot contain a bracket.
  std::vector<std::string> parts(1);
  for (char c : paramSettings) {
    if (c == '<' || c == '>')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() < 3) {
    engine::log::error("ParamsSetter_ResponseUI: spec \"" + paramSettings +
                       "\" is not name<type>value; adjustment stopped");
    return false;
  }
  std::string name = stripBlanks(parts[0]), type = stripBlanks(parts[1]), value = stripBlanks(parts[2]);
  // Lowercasing makes the type word case-insensitive, as FieldWriter compares it with lowercase
  // names.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  static const char* kTypes[] = {"bool", "int", "float", "string", "vector2", "vector3"};
  // This test comes before the target is resolved, so an unknown type lets the list continue even
  // when there is no component to tweak.
  if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) return true;  // left unchanged
  engine::Component* target = _toTweak.get();
  if (!target) {
    engine::log::error("ParamsSetter_ResponseUI: no component to tweak; adjustment stopped");
    return false;
  }
  FieldWriter w(name, type, value);
  // The target's own description drives the write: it calls the visit overload for each field's
  // real kind, and the writer compares that with the requested type.
  target->describeFields(w);
  switch (w.outcome) {
    case Outcome::Written:
      return true;
    case Outcome::NotFound:
      engine::log::error("ParamsSetter_ResponseUI: " + target->typeName() + " has no writable field \"" + name +
                         "\"; adjustment stopped");
      return false;
    case Outcome::WrongKind:
      engine::log::error("ParamsSetter_ResponseUI: field \"" + name + "\" of " + target->typeName() + " is not a " +
                         type + "; adjustment stopped");
      return false;
    case Outcome::BadValue:
      engine::log::error("ParamsSetter_ResponseUI: \"" + value + "\" is not a " + type + " for field \"" + name +
                         "\"; adjustment stopped");
      return false;
  }
  return false;
}

void ParamsSetter_ResponseUI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_toTweak", _toTweak);
  engine::field(v, "skipNumFramesBeforeAdjust", skipNumFramesBeforeAdjust);
  engine::field(v, "_paramName_type_value", _paramName_type_value);
}

}  // namespace hw
