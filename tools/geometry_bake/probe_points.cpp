/*
 * Reads a probe point file and turns it into a list of positions, refusing input that does not fit
 * the expected form. loadProbePoints gets the text through readText, hands it to parseProbePoints
 * and puts the path in front of its error. Parsing stops at the first fault and returns no partial
 * list.
 */
#include "tools/geometry_bake/probe_points.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"

namespace hw::bake {

std::optional<std::string> readText(const std::filesystem::path& path) {
  engine::content::ContentReport report;
  std::string text;
  if (!engine::content::readContentBytes(path, text, report)) return std::nullopt;
  return text;
}

std::optional<std::vector<glm::vec3>> parseProbePoints(std::string_view text, std::string* error) {
  // Callers may pass a null error when they do not need the reason.
  auto fail = [&](std::string why) -> std::optional<std::vector<glm::vec3>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  engine::content::ContentReport report;
  auto parsed = engine::content::parseJsonText(text, "probe points", report);
  if (!parsed) return fail("not readable JSON (" + report.issues.front().message + ")");
  const nlohmann::json& doc = *parsed;
  // The object test comes first because the key lookups need an object, and contains guards each
  // read because [] on a const document must not be given a missing key.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kProbePointsFormat)
    return fail("format is not \"" + std::string(kProbePointsFormat) + "\"");
  if (!doc.contains("version") || doc["version"] != kProbePointsVersion)
    return fail("version is not " + std::to_string(kProbePointsVersion));
  if (!doc.contains("points") || !doc["points"].is_array()) return fail("no \"points\" array");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "version" && it.key() != "points")
      return fail("unknown top-level key \"" + it.key() + "\"");
  // An empty array passes and gives an empty list; the minimum of 4 points is enforced by
  // bakeDelaunayMesh.
  std::vector<glm::vec3> pts;
  for (size_t i = 0; i < doc["points"].size(); ++i) {
    const auto& p = doc["points"][i];
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
      return fail("points[" + std::to_string(i) + "] is not an [x, y, z] array of numbers");
    glm::vec3 v;
    // The span covers x, y and z as three consecutive floats starting at v.x.
    if (!engine::content::toFloats(p, std::span<float>(&v.x, 3)))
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
