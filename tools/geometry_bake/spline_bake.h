// Spline bake: the cached lengths of a spline's curves (32 pieces each, as the authoring
// operations measure them) and their total, computed by the game's own spline code.
#pragma once

#include "game/foundation/geometry/GeometryContent.h"

namespace hw::bake {

/// The record with every curve's lengthRecursive_cached and the total recomputed.
geometry_content::SplineRecord bakeSplineLengths(const geometry_content::SplineRecord& spline);

}  // namespace hw::bake
