/*
 * Parses whole numbers and folder texts strictly, printing one line through refuse() and returning
 * false for a bad one.
 */
#include "apps/common/command_line.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace hw::cli {

namespace {
void refuse(const char* option, const char* takes, const char* text) {
  std::fprintf(stderr, "%s takes %s, not \"%s\"\n", option, takes, text);
}
}  // namespace

bool parseWhole(const char* option, const char* text, long long min, long long max, long long& out) {
  const std::string takes = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  const char* end = text + std::strlen(text);
  long long v = 0;
  auto [ptr, ec] = std::from_chars(text, end, v);
  // A text such as "12x" stops the parse early, so ptr differs from end; a number too large for
  // the type sets ec.
  if (*text == '\0' || *text == '+' || ec != std::errc() || ptr != end || v < min || v > max) {
    refuse(option, takes.c_str(), text);
    return false;
  }
  // Written only on success, so a refused text leaves the caller's value as it was.
  out = v;
  return true;
}

bool parseSeed(const char* option, const char* text, unsigned long long& out) {
  const char* end = text + std::strlen(text);
  unsigned long long v = 0;
  auto [ptr, ec] = std::from_chars(text, end, v);
  if (*text == '\0' || *text == '-' || *text == '+' || ec != std::errc() || ptr != end) {
    refuse(option, "a whole number from 0 to 18446744073709551615", text);
    return false;
  }
  out = v;
  return true;
}

bool parseFolder(const char* option, const char* text, std::string& out) {
  if (*text == '\0') {
    refuse(option, "a folder", text);
    return false;
  }
  out = text;
  return true;
}

}  // namespace hw::cli
