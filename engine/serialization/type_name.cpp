#include "engine/serialization/type_name.h"

#include <cstring>
#include <optional>

namespace engine::serialization {

namespace {

/// The first of '[', ']' or ',' at or after `pos` (the size when none).
size_t nextSpecial(std::string_view s, size_t pos) {
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == '[' || c == ']' || c == ',') return pos;
    ++pos;
  }
  return pos;
}

/// Where an argument's assembly qualifier ends: its closing ']' at nesting 0 from `pos`; the size
/// when there is none.
size_t qualifierEnd(std::string_view s, size_t pos) {
  // A qualifier rarely holds brackets: find the next ']' and check the stretch before it.
  const char* base = s.data();
  if (pos < s.size()) {
    const void* close = std::memchr(base + pos, ']', s.size() - pos);
    if (!close) return s.size();
    const size_t c = static_cast<size_t>(static_cast<const char*>(close) - base);
    if (!std::memchr(base + pos, '[', c - pos)) return c;
    // brackets inside: the careful walk below
  }
  int nest = 0;
  while (pos < s.size()) {
    while (pos < s.size() && s[pos] != '[' && s[pos] != ']') ++pos;
    if (pos >= s.size()) return pos;
    if (s[pos] == ']' && nest == 0) return pos;
    if (s[pos] == '[') ++nest;
    if (s[pos] == ']') --nest;
    ++pos;
  }
  return pos;
}

// Parses a type name at `pos` up to a top-level ',' or ']' (or the end); appends its normalized
// form to `out`. Returns false on unbalanced brackets.
bool normalizeAt(std::string_view s, size_t& pos, std::string& out, int depth) {
  if (depth > 32) return false;
  while (pos < s.size()) {
    const size_t special = nextSpecial(s, pos);
    out.append(s.substr(pos, special - pos));
    pos = special;
    if (pos >= s.size()) return true;
    char c = s[pos];
    if (c == ',' || c == ']') return true;
    // '[' opens either an array suffix "[]" / "[,]" or a generic argument list "[[...],[...]]".
    if (pos + 1 < s.size() && s[pos + 1] != '[') {
      size_t close = s.find(']', pos);
      if (close == std::string_view::npos) return false;
      out.append(s.substr(pos, close - pos + 1));
      pos = close + 1;
      continue;
    }
    out.push_back('[');
    ++pos;  // now at the first argument's '['
    bool first = true;
    while (true) {
      if (pos >= s.size() || s[pos] != '[') return false;
      ++pos;
      if (!first) out.push_back(',');
      first = false;
      out.push_back('[');
      if (!normalizeAt(s, pos, out, depth + 1)) return false;
      // Skip the assembly qualifier up to this argument's closing bracket.
      pos = qualifierEnd(s, pos);
      if (pos >= s.size()) return false;
      ++pos;  // argument's ']'
      out.push_back(']');
      if (pos < s.size() && s[pos] == ',') {
        ++pos;
        continue;
      }
      if (pos < s.size() && s[pos] == ']') {
        ++pos;
        out.push_back(']');
        break;
      }
      return false;
    }
  }
  return true;
}

}  // namespace

void normalizeTypeName(std::string_view name, std::string& out) {
  out.clear();
  out.reserve(name.size());
  size_t pos = 0;
  while (pos < name.size()) {
    if (!normalizeAt(name, pos, out, 0)) {
      out.assign(name);
      return;
    }
    if (pos < name.size()) {
      // A top-level ',' or ']' outside any argument: keep the rest verbatim (no match intended).
      out.append(name.substr(pos));
      break;
    }
  }
}

std::string normalizeTypeName(std::string_view name) {
  std::string out;
  normalizeTypeName(name, out);
  return out;
}

std::string qualifiedArgument(std::string_view name, std::string_view library) {
  std::string out = "[";
  out.append(name);
  if (!library.empty()) {
    out.append(", ");
    out.append(library);
  }
  out.push_back(']');
  return out;
}

}  // namespace engine::serialization
