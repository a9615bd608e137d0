#include "tools/geometry_bake/probe_points.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace hw::bake {

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<std::vector<glm::vec3>> parseProbePoints(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<glm::vec3>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("not readable JSON (") + e.what() + ")");
  }
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kProbePointsFormat)
    return fail("format is not \"" + std::string(kProbePointsFormat) + "\"");
  if (!doc.contains("version") || doc["version"] != kProbePointsVersion)
    return fail("version is not " + std::to_string(kProbePointsVersion));
  if (!doc.contains("points") || !doc["points"].is_array()) return fail("no \"points\" array");
  std::vector<glm::vec3> pts;
  for (size_t i = 0; i < doc["points"].size(); ++i) {
    const auto& p = doc["points"][i];
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
      return fail("points[" + std::to_string(i) + "] is not an [x, y, z] array of numbers");
    const glm::vec3 v(p[0].get<double>(), p[1].get<double>(), p[2].get<double>());
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return fail("points[" + std::to_string(i) + "] is not finite");
    pts.push_back(v);
  }
  return pts;
}

std::optional<std::vector<glm::vec3>> loadProbePoints(const std::filesystem::path& path, std::string* error) {
  const auto text = readText(path);
  if (!text) {
    if (error) *error = path.string() + ": cannot be opened";
    return std::nullopt;
  }
  auto pts = parseProbePoints(*text, error);
  if (!pts && error) *error = path.string() + ": " + *error;
  return pts;
}

}  // namespace hw::bake
