// Comparison of checked-in baked content with a fresh bake: the same structure (curves, modes,
// vertices, tetrahedra, neighbours, central tetrahedron) and numbers equal within a relative
// tolerance, so a compiler's last-bit differences do not count as stale content.
#pragma once

#include <optional>
#include <string>

#include "game/foundation/geometry/GeometryContent.h"

namespace hw::bake {

inline constexpr float kCheckTolerance = 1e-5f;

/// None when they match; otherwise the first difference, in words.
std::optional<std::string> differenceBetween(const geometry_content::SplineRecord& stored,
                                             const geometry_content::SplineRecord& fresh);
std::optional<std::string> differenceBetween(const geometry_content::MeshRecord& stored,
                                             const geometry_content::MeshRecord& fresh);

}  // namespace hw::bake
