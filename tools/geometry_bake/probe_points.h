// Probe point sets, the bake's input: JSON with comments allowed,
//   { "format": "hearthward.probe_points", "version": 1, "points": [[x, y, z], ...] }
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace hw::bake {

inline constexpr std::string_view kProbePointsFormat = "hearthward.probe_points";
inline constexpr int kProbePointsVersion = 1;

/// The points, or none with the reason in `error`.
std::optional<std::vector<glm::vec3>> parseProbePoints(std::string_view text, std::string* error);
std::optional<std::vector<glm::vec3>> loadProbePoints(const std::filesystem::path& path, std::string* error);

/// Whole file as text; none when it cannot be read.
std::optional<std::string> readText(const std::filesystem::path& path);

}  // namespace hw::bake
