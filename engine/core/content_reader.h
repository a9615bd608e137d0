// The one door for content files. Every content read (scenes, templates, data assets, layers,
// layer collisions, meshes, terrains, materials, clips, animator controllers, stat curves,
// geometry) parses its text here and reads its values through ContentFields, so that
//  - no exception of the JSON library leaves the reader (syntax errors, number overflow such as
//    1e400, values of the wrong type);
//  - files larger than ReadLimits::maxBytes and nesting deeper than maxDepth are refused;
//  - "format" and "version" are checked first, then every top-level key must be a known one;
//  - numbers are finite and inside the range of the type they are read into;
// and every problem becomes one ContentIssue naming the file and the field path. Nothing here
// logs: callers log the report's first line and take their documented fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content_report.h"

namespace engine::content {

/// Bounds on one content file.
struct ReadLimits {
  size_t maxBytes = size_t{64} << 20;  ///< larger files are refused before parsing
  int maxDepth = 200;                  ///< nested lists and records; deeper text is refused
};

/// What a content file must declare at its top: {"format": format, "version": version, ...}.
struct ContentKind {
  std::string_view format;
  int version = 1;
  /// The other top-level keys the file may hold; any other key is reported as unknown.
  std::vector<std::string_view> keys;
};

/// Reads a whole file into `out`. A missing file, a directory, an unreadable or too large file is
/// an issue (file path, no field path) and false.
bool readContentBytes(const std::filesystem::path& file, std::string& out, ContentReport& report,
                      const ReadLimits& limits = {});

/// Parses JSON text (comments allowed) without throwing. `file` names the text in issues.
std::optional<nlohmann::json> parseJsonText(std::string_view text, const std::string& file, ContentReport& report,
                                            const ReadLimits& limits = {});

/// Parses and checks the header of `kind` (format, version, known top-level keys).
std::optional<nlohmann::json> parseContent(std::string_view text, const std::string& file, const ContentKind& kind,
                                           ContentReport& report, const ReadLimits& limits = {});

/// readContentBytes then parseContent; issues name the file by its path as given.
std::optional<nlohmann::json> readContentFile(const std::filesystem::path& file, const ContentKind& kind,
                                              ContentReport& report, const ReadLimits& limits = {});

// Value conversions: false (and `out` untouched) when the value is not of the kind or out of range.

/// A JSON number that is finite and within float's range (integers included).
bool toFloat(const nlohmann::json& j, float& out);
bool toDouble(const nlohmann::json& j, double& out);
/// A JSON whole number within the range of I (1.0 and 1e3 are not whole numbers here).
template <class I>
bool toInteger(const nlohmann::json& j, I& out) {
  static_assert(std::is_integral_v<I>);
  using L = std::numeric_limits<I>;
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(L::max())) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const int64_t s = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<I>) {
      if (s < 0 || static_cast<uint64_t>(s) > static_cast<uint64_t>(L::max())) return false;
    } else {
      if (s < static_cast<int64_t>(L::min()) || s > static_cast<int64_t>(L::max())) return false;
    }
    out = static_cast<I>(s);
    return true;
  }
  return false;
}
/// A fixed-length list of finite float-range numbers (out.size() of them).
bool toFloats(const nlohmann::json& j, std::span<float> out);

/// The fields of one JSON record, read with checks. Each read reports a present but wrong value
/// at file + path.key and returns false; an absent key returns false without an issue (use
/// require() for mandatory keys). finish() reports the keys nothing asked for.
class ContentFields {
 public:
  /// `node` must outlive the reader. A node that is not a record is reported once here.
  ContentFields(const nlohmann::json& node, ContentReport& report, std::string file, std::string path = "");

  bool isRecord() const { return node_.is_object(); }
  bool has(std::string_view key) const;
  /// The value of `key` (marked as known), or null when absent.
  const nlohmann::json* find(std::string_view key);
  /// Reports "missing" when absent; true when present.
  bool require(std::string_view key);
  /// Marks keys as known without reading them.
  void allow(std::initializer_list<std::string_view> keys);

  bool read(std::string_view key, bool& out);
  bool read(std::string_view key, std::string& out);
  bool read(std::string_view key, float& out, float min = std::numeric_limits<float>::lowest(),
            float max = std::numeric_limits<float>::max());
  bool read(std::string_view key, double& out, double min = std::numeric_limits<double>::lowest(),
            double max = std::numeric_limits<double>::max());
  template <class I>
  requires std::is_integral_v<I> &&
      (!std::is_same_v<I, bool>)bool read(std::string_view key, I& out, I min = std::numeric_limits<I>::min(),
                                          I max = std::numeric_limits<I>::max()) {
    const nlohmann::json* j = find(key);
    if (!j) return false;
    I v{};
    if (!toInteger(*j, v) || v < min || v > max) {
      issue(key,
            "expected a whole number in " + std::to_string(min) + ".." + std::to_string(max) + ", not " + brief(*j));
      return false;
    }
    out = v;
    return true;
  }
  /// A list of exactly out.size() numbers.
  bool read(std::string_view key, std::span<float> out);

  /// Adds an issue at path.key (key "" for the record itself).
  void issue(std::string_view key, const std::string& message);
  /// Reports every key not found, read, required or allowed as unknown.
  void finish();

  /// The path of `key` below this record ("a.b" or "a[2]"-style from the caller's path).
  std::string pathOf(std::string_view key) const;
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  ContentReport& report() { return report_; }

  /// A short, bounded rendering of a value for messages.
  static std::string brief(const nlohmann::json& j);

 private:
  const nlohmann::json& node_;
  ContentReport& report_;
  std::string file_;
  std::string path_;
  std::vector<std::string> used_;
};

}  // namespace engine::content
