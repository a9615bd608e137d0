#include "engine/serialization/type_name.h"

#include <optional>

namespace engine::serialization {

namespace {

// Parses a type name at `pos` up to a top-level ',' or ']' (or the end); appends its normalized
// form to `out`. Returns false on unbalanced brackets.
bool normalizeAt(std::string_view s, size_t& pos, std::string& out, int depth) {
  if (depth > 32) return false;
  while (pos < s.size()) {
    size_t special = pos;
    while (special < s.size() && s[special] != '[' && s[special] != ']' && s[special] != ',') ++special;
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
      int nest = 0;
      while (pos < s.size() && !(s[pos] == ']' && nest == 0)) {
        while (pos < s.size() && s[pos] != '[' && s[pos] != ']') ++pos;
        if (pos >= s.size()) return false;
        if (s[pos] == ']' && nest == 0) break;
        if (s[pos] == '[') ++nest;
        if (s[pos] == ']') --nest;
        ++pos;
      }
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

std::string normalizeTypeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t pos = 0;
  while (pos < name.size()) {
    if (!normalizeAt(name, pos, out, 0)) return std::string(name);
    if (pos < name.size()) {
      // A top-level ',' or ']' outside any argument: keep the rest verbatim (no match intended).
      out.append(name.substr(pos));
      break;
    }
  }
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
