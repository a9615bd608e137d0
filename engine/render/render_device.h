// The one interface between the scene and a graphics API. The scene side (SceneRenderer) turns
// each camera render into a CameraPass of plain data; a device draws it. The OpenGL device lives
// in engine/gl; NullRenderDevice here counts what it is given, so the engine core, the tests and
// the headless runner never need a GPU.
//
// Order within a frame: beginFrame, drawPass for each camera render (in depth order, a camera may
// appear more than once), drawOverlay, drawDebug... all inside, then endFrame. readPixels reads
// the finished frame (before the window presents it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/debug_draw.h"
#include "engine/render/draw2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

/// One mesh drawn with one material. Pointers are valid only during the drawPass call.
struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  const Material* material = nullptr;
  const MaterialPropertyBlock* overrides = nullptr;  ///< null: none
  glm::mat4 model{1};
  float distance = 0;  ///< from the camera, for sorting
  int queue = 2000;
  bool doubleSided = false;
  uint64_t order = 0;  ///< breaks sorting ties: the renderer's object slot, then the material slot
};

struct PassLight {
  glm::vec3 position{0};
  glm::vec3 direction{0, -1, 0};  ///< directional: the way the light travels
  glm::vec3 color{1};             ///< colour times intensity
  float range = 10;
};

inline constexpr int kMaxPointLights = 8;

struct CameraPass {
  glm::mat4 view{1};
  glm::mat4 projection{1};
  glm::vec3 cameraPosition{0};
  glm::ivec4 viewport{0};  ///< x, y, width, height in pixels from the bottom-left
  glm::vec4 clearColor{0};
  bool clearColorBuffer = true;  ///< false: depth only
  glm::vec3 ambient{0.3f};
  bool hasDirectional = false;
  PassLight directional;
  std::vector<PassLight> pointLights;  ///< at most kMaxPointLights, nearest first
  std::vector<DrawItem> opaque;        ///< queue below 3000, by queue, then near to far
  std::vector<DrawItem> transparent;   ///< queue 3000 and above, far to near
  const std::vector<DebugLine>* debugLines = nullptr;
  float time = 0;  ///< game time, for animated shaders
};

struct RenderStats {
  int passes = 0;
  int drawCalls = 0;
  int64_t triangles = 0;
  int programsBuilt = 0;     ///< shader programs (variants) the device built for the frame
  int texturesUploaded = 0;  ///< textures and meshes sent to the GPU for the frame (first use or change)
  int meshesUploaded = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual void beginFrame(int width, int height) = 0;
  virtual void drawPass(const CameraPass& pass) = 0;
  /// The 2-D layer, over everything, in pixels of a `width` x `height` screen.
  virtual void drawOverlay(const DrawList2D& list, int width, int height) = 0;
  virtual void endFrame() = 0;
  /// The finished frame, top row first. False when the device has no pixels.
  virtual bool readPixels(Image& out) = 0;
  /// Counts of the last finished frame.
  virtual const RenderStats& stats() const = 0;
};

/// Draws nothing; records counts and the passes' clear colours (tests and the headless runner).
class NullRenderDevice final : public RenderDevice {
 public:
  void beginFrame(int width, int height) override;
  void drawPass(const CameraPass& pass) override;
  void drawOverlay(const DrawList2D& list, int width, int height) override;
  void endFrame() override;
  bool readPixels(Image& out) override;
  const RenderStats& stats() const override { return last_; }

  int frames = 0;
  int overlayBatches = 0;              ///< of the last finished frame
  int overlayEffectBatches = 0;        ///< of those, the ones drawn with an effect (Effect2D)
  std::vector<glm::vec4> clearColors;  ///< of the last finished frame, one per pass

 private:
  RenderStats current_, last_;
  int currentOverlay_ = 0, currentEffects_ = 0;
  std::vector<glm::vec4> currentClears_;
};

}  // namespace engine
