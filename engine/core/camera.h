// Camera: a view of the world with its projection, viewport and depth order. The maths (world to
// screen, screen to ray, viewport conversions) lives here so that game code uses it headless;
// drawing belongs to the render backend.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};
  glm::vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;      ///< vertical, degrees
  float orthographicSize = 5;  ///< half the vertical view size in world units
  float nearClip = 0.3f;
  float farClip = 1000;
  glm::vec4 viewportRect{0, 0, 1, 1};  ///< x, y, width, height as fractions of the screen
  float depth = 0;                     ///< lower depth renders first
  glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1};
  bool clearDepthOnly = false;
  uint32_t cullingMask = 0xffffffffu;
  int renderCount = 0;  ///< renders since creation (diagnostics and tests)

  void describeFields(FieldVisitor& v) override;

  /// Pixel rectangle of the viewport on the world's screen.
  glm::vec4 pixelRect() const;
  float aspect() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewMatrix() const;

  /// Screen point in pixels (x right, y up from the bottom-left) with z = distance along the view.
  glm::vec3 worldToScreenPoint(glm::vec3 world) const;
  /// Viewport point (0..1) with z = distance along the view.
  glm::vec3 worldToViewportPoint(glm::vec3 world) const;
  /// World point at screen pixel (x, y) and distance z in front of the camera.
  glm::vec3 screenToWorldPoint(glm::vec3 screen) const;
  glm::vec3 viewportToWorldPoint(glm::vec3 viewport) const;
  Ray screenPointToRay(glm::vec2 screen) const;
  Ray viewportPointToRay(glm::vec2 viewport) const;
  glm::vec3 screenToViewportPoint(glm::vec3 screen) const;
  glm::vec3 viewportToScreenPoint(glm::vec3 viewport) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  // The latest matrices with what they were made from (the pose, the lens and the viewport's
  // aspect): several projections in a frame from one pose make each matrix and inverse once. A
  // matrix is reused only for the very same inputs, bit for bit, so it is the one made anew.
  struct ViewMemo {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::mat4 view{1};
    glm::mat4 inverse{1};
    bool made = false;
    bool inverseMade = false;
  };
  struct ProjectionMemo {
    bool orthographic = false;
    float fieldOfView = 0, orthographicSize = 0, aspect = 0, nearClip = 0, farClip = 0;
    glm::mat4 projection{1};
    glm::mat4 inverse{1};
    bool made = false;
    bool inverseMade = false;
  };
  const ViewMemo& currentView() const;
  const ProjectionMemo& currentProjection() const;
  glm::mat4 inverseView() const;
  glm::mat4 inverseProjection() const;

  mutable ViewMemo viewMemo_;
  mutable ProjectionMemo projectionMemo_;
};

}  // namespace engine
