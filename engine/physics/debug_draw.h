// DebugDraw: lines and wire spheres that development components draw and that the renderer shows
// when asked (nothing is drawn unless a renderer reads `lines()` and `spheres()`). One per World,
// created by the app or test like the physics world; DebugDraw::of(world) finds it (null when the
// app has none: callers then skip drawing).
//
// An item lives for `seconds` of game time, or until the next frame when that is 0.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.h"

namespace engine::physics {

class DebugDraw {
 public:
  struct Line {
    glm::vec3 from{0}, to{0};
    glm::vec4 color{1};
    double until = 0;      ///< game time after which it is dropped
    int64_t frame = 0;     ///< frame it was drawn in (items of 0 seconds live through this frame)
  };
  struct Sphere {
    glm::vec3 center{0};
    float radius = 0;
    glm::vec4 color{1};
    double until = 0;
    int64_t frame = 0;
  };

  explicit DebugDraw(World& world);
  ~DebugDraw();
  DebugDraw(const DebugDraw&) = delete;
  DebugDraw& operator=(const DebugDraw&) = delete;

  static DebugDraw* of(const World& world);

  void line(glm::vec3 from, glm::vec3 to, glm::vec4 color, float seconds = 0);
  void wireSphere(glm::vec3 center, float radius, glm::vec4 color, float seconds = 0);

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Sphere>& spheres() const { return spheres_; }
  void clear();

 private:
  void prune();
  World& world_;
  int hookId_ = 0;
  std::vector<Line> lines_;
  std::vector<Sphere> spheres_;
};

}  // namespace engine::physics
