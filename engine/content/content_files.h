// Reading content files: JSON with comments, a format name and a version checked first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/content_report.h"

namespace engine::content {

/// Parses a content file (comments allowed) and checks {"format": format, "version": version}.
/// Problems go to the report; the result is empty then.
std::optional<nlohmann::json> readContentFile(const std::filesystem::path& file, const std::string& format,
                                              int version, ContentReport& report);
/// The same from text already in memory (`file` names it in issues).
std::optional<nlohmann::json> parseContent(const std::string& text, const std::string& file, const std::string& format,
                                           int version, ContentReport& report);

/// content/<kind>/<name>.json
std::filesystem::path assetPath(const std::string& kind, const std::string& name);

}  // namespace engine::content
