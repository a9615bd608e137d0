/*
 * Compares two spline records or two mesh records and describes the first mismatch in words. Both
 * overloads check element counts before indexing, then walk the elements in order and stop at the
 * first difference, so later ones stay unreported. Floating-point values go through close, while
 * counts, modes, indices and flags must be equal. Neither argument is changed, and where the text
 * gives both values, the first argument's comes first.
 */
#include "tools/geometry_bake/bake_check.h"

#include <cmath>

namespace hw::bake {

namespace {
bool close(float a, float b) {
  // The larger magnitude scales the tolerance, but the scale never drops below 1, so values near
  // zero get an absolute margin of 1e-5. For 1000 and 1000.005 the margin is about 0.01, so they
  // match; 0 and 0.00002 differ. A NaN on either side makes the comparison false and counts as a
  // difference.
  return std::abs(a - b) <= kCheckTolerance * std::max(1.0f, std::max(std::abs(a), std::abs(b)));
}
bool close(glm::vec3 a, glm::vec3 b) { return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z); }
std::string num(float v) { return geometry_content::floatText(v); }
}  // namespace

std::optional<std::string> differenceBetween(const geometry_content::SplineRecord& stored,
                                             const geometry_content::SplineRecord& fresh) {
  // Equal sizes here are what keep fresh.curves[i] in range below.
  if (stored.curves.size() != fresh.curves.size())
    return "curve count " + std::to_string(stored.curves.size()) + " vs " + std::to_string(fresh.curves.size());
  for (size_t i = 0; i < stored.curves.size(); ++i) {
    const auto& a = stored.curves[i];
    const auto& b = fresh.curves[i];
    for (int k = 0; k < 4; ++k)
      if (!close(a.controlPoints[k], b.controlPoints[k]))
        return "curve " + std::to_string(i) + " control point " + std::to_string(k);
    if (a.curveTangentMode != b.curveTangentMode) return "curve " + std::to_string(i) + " tangent mode";
    if (!close(a.lengthRecursive_cached, b.lengthRecursive_cached))
      return "curve " + std::to_string(i) + " cached length " + num(a.lengthRecursive_cached) + " vs baked " +
             num(b.lengthRecursive_cached);
  }
  if (!close(stored.spline_totalCachedLength, fresh.spline_totalCachedLength))
    return "total length " + num(stored.spline_totalCachedLength) + " vs baked " + num(fresh.spline_totalCachedLength);
  return std::nullopt;
}

std::optional<std::string> differenceBetween(const geometry_content::MeshRecord& stored,
                                             const geometry_content::MeshRecord& fresh) {
  if (stored.verts.size() != fresh.verts.size())
    return "vertex count " + std::to_string(stored.verts.size()) + " vs " + std::to_string(fresh.verts.size());
  for (size_t i = 0; i < stored.verts.size(); ++i)
    if (!close(stored.verts[i], fresh.verts[i])) return "vertex " + std::to_string(i);
  if (stored.tetras.size() != fresh.tetras.size())
    return "tetrahedron count " + std::to_string(stored.tetras.size()) + " vs " + std::to_string(fresh.tetras.size());
  for (size_t i = 0; i < stored.tetras.size(); ++i) {
    const auto& a = stored.tetras[i];
    const auto& b = fresh.tetras[i];
    for (int k = 0; k < 4; ++k) {
      // Indices are compared slot by slot, so the same tetrahedron with its vertices listed in
      // another order is a difference.
      if (a.getVertIx(k) != b.getVertIx(k)) return "tetrahedron " + std::to_string(i) + " vertices";
      if (a.getNeighborIx(k) != b.getNeighborIx(k)) return "tetrahedron " + std::to_string(i) + " neighbours";
    }
    const Matrix3x3 &m = a._invMtx, &n = b._invMtx;
    const float ea[9] = {m.M00, m.M01, m.M02, m.M10, m.M11, m.M12, m.M20, m.M21, m.M22};
    const float eb[9] = {n.M00, n.M01, n.M02, n.M10, n.M11, n.M12, n.M20, n.M21, n.M22};
    for (int k = 0; k < 9; ++k)
      if (!close(ea[k], eb[k])) return "tetrahedron " + std::to_string(i) + " weight matrix";
  }
  if (stored.centralTetra != fresh.centralTetra)
    return "central tetrahedron " + std::to_string(stored.centralTetra) + " vs " + std::to_string(fresh.centralTetra);
  if (stored.bake_upToDate != fresh.bake_upToDate) return "bake_upToDate flag";
  return std::nullopt;
}

}  // namespace hw::bake
