// Lines and trails: strips of quads that turn toward the camera, with a width that runs from
// `startWidth` to `endWidth` (times `widthCurve`) and a colour gradient along their length.
// LineRenderer draws authored points; TrailRenderer records the path of its object in its late
// update and drops points older than `time` seconds of game time.
// Content: LineRenderer "positions", "useWorldSpace", "loop", "style"; TrailRenderer "time",
// "minVertexDistance", "emitting", "style"; a style is {"startWidth", "endWidth", "widthCurve",
// "colorGradient"}; the materials as for every renderer.
#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object_memory_allocator.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

struct StripStyle {
  float startWidth = 1;
  float endWidth = 1;
  Curve widthCurve = Curve::constant(1);
  Gradient colorGradient;
  void describeFields(FieldVisitor& v);
};

class LineRenderer : public Renderer {
 public:
  std::vector<glm::vec3> positions;
  bool useWorldSpace = true;  ///< false: positions are in the object's local space
  bool loop = false;          ///< joins the last point back to the first
  StripStyle style;
  void describeFields(FieldVisitor& v) override;
};

class TrailRenderer : public Renderer {
 public:
  float time = 5;  ///< seconds a point lives
  float minVertexDistance = 0.1f;
  bool emitting = true;
  StripStyle style{1, 0, Curve::constant(1), Gradient{}};
  void describeFields(FieldVisitor& v) override;

  struct Point {
    glm::vec3 position;
    double born;
  };
  /// Recorded points, oldest first. Kept in the object memory: trails come with effects made in play
  /// (an ability's sword trail), whose list grows as the trail is drawn out.
  const ObjectMemoryList<Point>& points() const { return points_; }
  void clear() { points_.clear(); }

 protected:
  uint32_t engineCalls() const override { return kLateUpdateCall; }
  void onEnable() override {
    Renderer::onEnable();
    points_.clear();
  }
  void onLateUpdate() override;

 private:
  ObjectMemoryList<Point> points_;
};

/// Appends a camera-facing strip through `points` (world space) to `out`. Parameter t runs from 0
/// at the first point to 1 at the last, by length; width and colour are taken at t. A strip may
/// twist, so it is drawn from both sides.
void appendStrip(std::span<const glm::vec3> points, const StripStyle& style, glm::vec3 cameraPosition, Mesh& out);

}  // namespace engine
