#include "engine/content/content_files.h"

#include <fstream>
#include <sstream>

#include "engine/core/content_paths.h"

namespace engine::content {

std::optional<nlohmann::json> parseContent(const std::string& text, const std::string& file, const std::string& format,
                                           int version, ContentReport& report) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    report.add(file, "", std::string("not valid JSON: ") + e.what());
    return std::nullopt;
  }
  if (!j.is_object()) {
    report.add(file, "", "not a JSON object");
    return std::nullopt;
  }
  auto f = j.find("format");
  if (f == j.end() || !f->is_string() || f->get<std::string>() != format) {
    report.add(file, "format", "expected format \"" + format + "\"");
    return std::nullopt;
  }
  auto v = j.find("version");
  if (v == j.end() || !v->is_number_integer() || v->get<int>() != version) {
    report.add(file, "version", "expected version " + std::to_string(version));
    return std::nullopt;
  }
  return j;
}

std::optional<nlohmann::json> readContentFile(const std::filesystem::path& file, const std::string& format,
                                              int version, ContentReport& report) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report.add(file.string(), "", "cannot open the file");
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parseContent(ss.str(), file.string(), format, version, report);
}

std::filesystem::path assetPath(const std::string& kind, const std::string& name) {
  return contentRoot() / kind / (name + ".json");
}

}  // namespace engine::content
