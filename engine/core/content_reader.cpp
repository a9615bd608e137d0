/*
 * Turns a content file into checked values in stages: bytes are read under a size limit, the text
 * is scanned for depth and parsed, the header is matched against the expected kind, and
 * ContentFields then reads single values from the parsed tree. A stage that fails adds its issues
 * to the caller's ContentReport and returns false or nullopt, so the next stage never sees bad
 * input. The parsed json must stay alive while a ContentFields refers to it, and finish() belongs
 * after the last read, since it judges keys by what was asked for before.
 */
#include "engine/core/content_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace engine::content {

using nlohmann::json;

std::string ContentReport::firstLine() const {
  if (issues.empty()) return "";
  std::string line = issues.front().line();
  // With three issues the line ends in " (and 2 more)".
  if (issues.size() > 1) line += " (and " + std::to_string(issues.size() - 1) + " more)";
  return line;
}

void ContentReport::logFirst(const std::string& what) const {
  if (issues.empty()) return;
  log::error(what + " failed: " + firstLine());
}

void ContentReport::logCorrected(size_t from) const {
  constexpr size_t kMaxLines = 20;
  size_t n = 0;
  for (size_t i = from; i < corrected.size(); ++i, ++n) {
    // With 25 entries from index 0, twenty lines are logged, then i is 20 and the summary says 5
    // more. It names the file of the first entry left out.
    if (n == kMaxLines) {
      log::error(std::to_string(corrected.size() - i) + " more values out of range in " + corrected[i].file);
      return;
    }
    log::error(corrected[i].line());
  }
}

bool readContentBytes(const std::filesystem::path& file, std::string& out, ContentReport& report,
                      const ReadLimits& limits) {
  std::error_code ec;
  // The error-code overloads keep file system failures from throwing, so they end up in the
  // report.
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    report.add(file.string(), "", "no such file");
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    report.add(file.string(), "", "is a folder, not a file");
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    report.add(file.string(), "", "is not a regular file");
    return false;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    report.add(file.string(), "", "cannot read the file size: " + ec.message());
    return false;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (size > limits.maxBytes) {
    report.add(file.string(), "",
               "the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(limits.maxBytes) +
                   " a content file may have");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report.add(file.string(), "", "cannot open the file");
    return false;
  }
  out.assign(static_cast<size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(size));
  // The file can shrink between the size query and the read, which shows as a short count. In that
  // case `out` has already been overwritten, so callers must not use it after false.
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    report.add(file.string(), "", "the file could not be read to its end");
    return false;
  }
  return true;
}

namespace {

/// Whether lists and records in `text` nest more than `maxDepth` levels, in one pass that reads
/// text the way the parser does (strings with their escapes, and comments, hold no brackets). On
/// text the parser rejects, the answer up to its first error is the parser's own depth.
bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '[' || c == '{') {
      // With a limit of 200, the 200th open bracket still passes and the 201st returns true.
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;  // may go below zero in broken text; the parser reports that
    } else if (c == '"') {
      // Stops on the closing quote, which the outer loop then steps over. A backslash skips the
      // character after it, so an escaped quote does not end the string. An unclosed string runs
      // to the end of the text and ends the scan.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) return false;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string_view::npos) return false;
      ++i;
    }
  }
  return false;
}

// "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
std::string libraryMessage(const char* what) {
  std::string_view s(what);
  if (!s.empty() && s.front() == '[') {
    auto close = s.find("] ");
    if (close != std::string_view::npos) s.remove_prefix(close + 2);
  }
  return std::string(s);
}

}  // namespace

std::optional<json> parseJsonText(std::string_view text, const std::string& file, ContentReport& report,
                                  const ReadLimits& limits) {
  // Repeated here because text may come straight from a caller without passing through
  // readContentBytes.
  if (text.size() > limits.maxBytes) {
    report.add(file, "",
               "the text is " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(limits.maxBytes) + " a content file may have");
    return std::nullopt;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    report.add(file, "", "the file is empty");
    return std::nullopt;
  }
  // The depth is checked by a scan of its own before the parse: a parse callback would do it too,
  // but with one the library rescans each parent list at the end of every record (quadratic in
  // the length of a list).
  if (nestsDeeperThan(text, limits.maxDepth)) {
    report.add(file, "", "lists and records nest deeper than " + std::to_string(limits.maxDepth) + " levels");
    return std::nullopt;
  }
  // Handlers run from narrow to wide: json::out_of_range derives from json::exception, and both
  // that and std::bad_alloc derive from std::exception. A wider handler placed first would swallow
  // the more specific message.
  try {
    return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const json::out_of_range& e) {
    report.add(file, "", "a number is out of range (" + libraryMessage(e.what()) + ")");
  } catch (const json::exception& e) {
    report.add(file, "", "not valid JSON: " + libraryMessage(e.what()));
  } catch (const std::bad_alloc&) {
    report.add(file, "", "not enough memory to read the file");
  } catch (const std::exception& e) {
    report.add(file, "", std::string("cannot be read: ") + e.what());
  }
  return std::nullopt;
}

std::optional<json> parseContent(std::string_view text, const std::string& file, const ContentKind& kind,
                                 ContentReport& report, const ReadLimits& limits) {
  std::optional<json> j = parseJsonText(text, file, report, limits);
  if (!j) return std::nullopt;
  if (!j->is_object()) {
    report.add(file, "",
               "expected a JSON record { \"format\": \"" + std::string(kind.format) + "\", ... }, not " +
                   ContentFields::brief(*j));
    return std::nullopt;
  }
  auto f = j->find("format");
  // The order of the tests matters: the end iterator must not be dereferenced, and get_ref throws
  // when the value is not a string.
  if (f == j->end() || !f->is_string() || f->get_ref<const std::string&>() != kind.format) {
    report.add(file, "format",
               "expected format \"" + std::string(kind.format) + "\"" +
                   (f == j->end() ? std::string(" (missing)") : ", not " + ContentFields::brief(*f)));
    return std::nullopt;
  }
  auto v = j->find("version");
  int version = 0;
  // The match is exact, so both older and newer versions are refused.
  if (v == j->end() || !toInteger(*v, version) || version != kind.version) {
    report.add(file, "version",
               "expected version " + std::to_string(kind.version) +
                   (v == j->end() ? std::string(" (missing)") : ", not " + ContentFields::brief(*v)));
    return std::nullopt;
  }
  // The loop runs to its end before refusing, so one load reports all unknown top-level keys
  // together.
  bool unknown = false;
  for (auto it = j->begin(); it != j->end(); ++it) {
    const std::string& key = it.key();
    if (key == "format" || key == "version") continue;
    if (std::find(kind.keys.begin(), kind.keys.end(), key) != kind.keys.end()) continue;
    report.add(file, key, "unknown top-level key");
    unknown = true;
  }
  if (unknown) return std::nullopt;
  return j;
}

std::optional<json> readContentFile(const std::filesystem::path& file, const ContentKind& kind, ContentReport& report,
                                    const ReadLimits& limits) {
  std::string text;
  if (!readContentBytes(file, text, report, limits)) return std::nullopt;
  return parseContent(text, file.string(), kind, report, limits);
}

bool toDouble(const json& j, double& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d)) return false;
  out = d;
  return true;
}

bool toFloat(const json& j, float& out) {
  double d = 0;
  if (!toDouble(j, d)) return false;
  // Compared as double before the cast, because converting a double beyond float's range is
  // undefined behaviour. For example, 1e39 is a valid double but is refused here.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

// Writes to `out` only after every element has converted, so [1, 2, "x"] read into three floats
// leaves all three as they were. Up to 16 values are staged in a local array; longer lists are
// checked in one pass and converted again in a second, which avoids an allocation.
bool toFloats(const json& j, std::span<float> out) {
  if (!j.is_array() || j.size() != out.size()) return false;
  float tmp[16];
  if (out.size() > 16) {
    for (size_t i = 0; i < out.size(); ++i)
      if (float f = 0; !toFloat(j[i], f)) return false;
    for (size_t i = 0; i < out.size(); ++i) (void)toFloat(j[i], out[i]);
    return true;
  }
  for (size_t i = 0; i < out.size(); ++i)
    if (!toFloat(j[i], tmp[i])) return false;
  std::copy(tmp, tmp + out.size(), out.begin());
  return true;
}

// ContentFields ----------------------------------------------------------------------------------

ContentFields::ContentFields(const json& node, ContentReport& report, std::string file, std::string path)
    : node_(node), report_(report), file_(std::move(file)), path_(std::move(path)) {
  // This is the only issue a non-record causes by itself: find() then returns null, and require()
  // and finish() stay silent.
  if (!node_.is_object()) report_.add(file_, path_, "expected a record { ... }, not " + brief(node_));
}

// Path "objects[2]" with key "mass" gives "objects[2].mass"; an empty path gives just "mass".
std::string ContentFields::pathOf(std::string_view key) const {
  if (key.empty()) return path_;
  if (path_.empty()) return std::string(key);
  return path_ + "." + std::string(key);
}

// Does not mark the key as known, so a key tested only with has() is still reported by finish().
bool ContentFields::has(std::string_view key) const { return node_.is_object() && node_.find(key) != node_.end(); }

const json* ContentFields::find(std::string_view key) {
  if (!node_.is_object()) return nullptr;
  auto it = node_.find(key);
  if (it == node_.end()) return nullptr;
  // Marked before the value's type is checked, so a wrong value gets its own issue and is not also
  // called unknown by finish().
  if (std::find(used_.begin(), used_.end(), key) == used_.end()) used_.emplace_back(key);
  return &*it;
}

bool ContentFields::require(std::string_view key) {
  if (find(key)) return true;
  if (node_.is_object()) issue(key, "missing");
  return false;
}

void ContentFields::allow(std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (std::find(used_.begin(), used_.end(), k) == used_.end()) used_.emplace_back(k);
}

void ContentFields::issue(std::string_view key, const std::string& message) {
  report_.add(file_, pathOf(key), message);
}

// Like the other reads, leaves `out` alone on false, so a default set beforehand survives both an
// absent key and a wrong value.
bool ContentFields::read(std::string_view key, bool& out) {
  const json* j = find(key);
  if (!j) return false;
  if (!j->is_boolean()) {
    issue(key, "expected true or false, not " + brief(*j));
    return false;
  }
  out = j->get<bool>();
  return true;
}

bool ContentFields::read(std::string_view key, std::string& out) {
  const json* j = find(key);
  if (!j) return false;
  if (!j->is_string()) {
    issue(key, "expected text, not " + brief(*j));
    return false;
  }
  out = j->get<std::string>();
  return true;
}

namespace {
// A bound equal to the type's own limit counts as no bound and is left out of the text. For
// example, min 0 with max at the type's highest gives "a number >= 0.0", while 0 and 1 give "a
// number in 0.0..1.0".
std::string rangeText(double min, double max, double lowest, double highest) {
  auto num = [](double d) {
    std::string s = json(d).dump();
    return s;
  };
  if (min <= lowest && max >= highest) return "a finite number";
  if (min <= lowest) return "a number <= " + num(max);
  if (max >= highest) return "a number >= " + num(min);
  return "a number in " + num(min) + ".." + num(max);
}
}  // namespace

bool ContentFields::read(std::string_view key, float& out, float min, float max) {
  const json* j = find(key);
  if (!j) return false;
  float v = 0;
  // Both bounds are inclusive. The value is compared after rounding to float, so 0.1 in the file
  // meets a minimum of 0.1f; as a double it would fall just below it.
  if (!toFloat(*j, v) || v < min || v > max) {
    issue(key, "expected " +
                   rangeText(min, max, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()) +
                   ", not " + brief(*j));
    return false;
  }
  out = v;
  return true;
}

bool ContentFields::read(std::string_view key, double& out, double min, double max) {
  const json* j = find(key);
  if (!j) return false;
  double v = 0;
  if (!toDouble(*j, v) || v < min || v > max) {
    issue(key, "expected " +
                   rangeText(min, max, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()) +
                   ", not " + brief(*j));
    return false;
  }
  out = v;
  return true;
}

bool ContentFields::read(std::string_view key, std::span<float> out) {
  const json* j = find(key);
  if (!j) return false;
  if (!toFloats(*j, out)) {
    issue(key, "expected a list of " + std::to_string(out.size()) + " finite numbers, not " + brief(*j));
    return false;
  }
  return true;
}

void ContentFields::finish() {
  if (!node_.is_object()) return;
  // Call this after the last read, since a key not yet asked for is reported as unknown.
  for (auto it = node_.begin(); it != node_.end(); ++it)
    if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) issue(it.key(), "unknown field");
}

std::string ContentFields::brief(const json& j) {
  switch (j.type()) {
    case json::value_t::object:
      return "a record";
    case json::value_t::array:
      return "a list of " + std::to_string(j.size());
    case json::value_t::null:
      return "null";
    default:
      break;
  }
  // Written on one line. The replace handler matters because the default one throws on invalid
  // UTF-8, and that exception would escape while an issue is being built.
  std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
  // A 50-byte rendering keeps its first 37 bytes plus three dots, 40 in all.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

}  // namespace engine::content
