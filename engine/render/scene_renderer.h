// SceneRenderer: the scene side of drawing. Installed as the world's render backend, it turns each
// camera render into a CameraPass (visible renderers by culling mask, lights, particle and strip
// geometry built for that camera, sorting) and hands it to a RenderDevice; in the world's render
// phase it draws the 2-D layer and ends the device's frame.
//
// Rules: one SceneRenderer per world, created after the world and destroyed before it; it
// uninstalls itself when destroyed. The 2-D list and debug lines are recorded during the frame and
// cleared once drawn. Budget: see README.md.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/debug_draw.h"
#include "engine/render/draw2d.h"
#include "engine/render/render_device.h"

namespace engine {

class World;
class Camera;

/// The first enabled camera whose object is tagged "MainCamera", or null.
Camera* mainCamera(const World& world);

class SceneRenderer {
 public:
  SceneRenderer(World& world, RenderDevice& device);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  glm::vec3 ambientLight{0.33f, 0.36f, 0.42f};
  DrawList2D& overlay() { return overlay_; }
  DebugDraw& debug() { return debug_; }
  RenderDevice& device() { return device_; }

  /// What one render of `camera` would draw (used by the backend hook; public for tests).
  void buildPass(Camera& camera, CameraPass& out);

 private:
  void renderCamera(Camera& camera);
  void finishFrame();
  std::shared_ptr<Mesh> scratchMesh();

  World& world_;
  RenderDevice& device_;
  int hookId_ = 0;
  int64_t openFrame_ = -1;  // world frame whose device frame is open
  CameraPass pass_;
  DrawList2D overlay_;
  DebugDraw debug_;
  std::vector<std::shared_ptr<Mesh>> scratch_;
  size_t scratchUsed_ = 0;
};

}  // namespace engine
