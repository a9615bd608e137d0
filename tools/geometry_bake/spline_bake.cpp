/*
 * Rebuilds the spline as a component in a temporary world, because the length code belongs to the
 * component.
 */
#include "tools/geometry_bake/spline_bake.h"

#include "engine/core/world.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw::bake {

geometry_content::SplineRecord bakeSplineLengths(const geometry_content::SplineRecord& spline) {
  engine::World world;
  auto* s = world.createObject("spline")->addComponent<Tarnwick_CubicSpline>();
  geometry_content::applyTo(*s, spline);
  // Curves are measured before the total is updated; empty handles are skipped. Depth 5 gives 2^5
  // = 32 pieces.
  for (auto& h : s->GetCurves_REFERENCE())
    if (Tarnwick_CubicCurve* c = h.get()) c->Recursive_CurveLength(5);
  s->updateSplineLength();
  return geometry_content::recordOf(*s);
}

}  // namespace hw::bake
