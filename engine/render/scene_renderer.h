// SceneRenderer: the scene side of drawing. Installed as the world's render backend, it turns each
// camera render into a CameraPass (visible renderers by culling mask, lights, particle and strip
// geometry built for that camera, sorting) and hands it to a RenderDevice; in the world's render
// phase it draws the 2-D layer and ends the device's frame.
//
// Renderers and lights join its lists in their enable step and leave them in their disable step
// (those already enabled when it is made are found once then), so a camera render walks only what
// can draw or light, never the whole world. Each mesh renderer's entry keeps its world bounds (and
// those of its mesh's pieces, see MeshRenderer::parts), made again only when its matrix (compared
// bit for bit) or its mesh (pointer and version) changed; a camera render draws only the renderers
// and pieces whose bounds meet the camera's view frustum. Particles, lines and trails are not culled. Draws come out sorted without a scratch buffer and the
// pass lists keep their storage, so a steady frame allocates nothing here. Each render stamps its
// frame in the world's animation::CameraDraws (this renderer's while it lives) and in every
// renderer it looks at, and again in each it draws or has within kSeenMargin of its view, which
// is what Renderer::mayBeSeen answers from.
//
// Rules: one SceneRenderer per world, created after the world and destroyed before it; it is the
// world's SceneRenderer service while it lives and uninstalls itself when destroyed. The 2-D list and debug lines are
// recorded during the frame and cleared once drawn. Budget: see README.md.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/property_targets.h"
#include "engine/core/object.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw2d.h"
#include "engine/render/mesh.h"
#include "engine/render/render_device.h"

namespace engine {

class World;
class Camera;
class Renderer;
class Light;
class MeshRenderer;

/// The first enabled camera whose object is tagged "MainCamera", or null.
Camera* mainCamera(const World& world);

class SceneRenderer {
 public:
  /// A renderer within this many world units of a camera's view counts as seen by it (see
  /// Renderer::mayBeSeen): what only shows may be left undone for what no camera drew in the
  /// latest render, and this margin lets a camera or a character move a frame's worth without
  /// showing anything left undone.
  static constexpr float kSeenMargin = 2.0f;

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

  /// The enabled renderers and lights it knows (Renderer and Light join and leave themselves).
  size_t rendererCount() const { return renderers_.size(); }
  size_t lightCount() const { return lights_.size(); }
  void join(Renderer& renderer);
  void leave(Renderer& renderer);
  void join(Light& light);
  void leave(Light& light);

  /// How many times a renderer's world bounds were made (again) since this renderer was made:
  /// still renderers add nothing in a frame.
  int64_t boundsUpdates() const { return boundsUpdates_; }
  /// Mesh draws (renderers or pieces) left out by the frustum in the last camera render.
  int culledLastPass() const { return culledLastPass_; }

 private:
  enum class Kind : uint8_t { Mesh, Particles, Line, Trail, Sprite, Other };
  struct RendererEntry {
    Handle<Renderer> renderer;
    Kind kind = Kind::Other;
    // World bounds of a mesh renderer, and what they were made from.
    bool boundsKnown = false;
    std::shared_ptr<const Mesh> boundsMesh;  // held, so no later mesh can take its address
    uint32_t boundsMeshVersion = 0;
    const MeshParts* boundsParts = nullptr;
    glm::mat4 boundsMatrix{1};
    Bounds3 meshBounds;  // the mesh's own, kept while the mesh and its version stay
    Bounds3 bounds;
    std::vector<Bounds3> partBounds;  // one per piece while the renderer draws in pieces
  };
  /// Makes the entry's bounds again when the matrix or the mesh changed since they were made (a
  /// moved renderer transforms the mesh's bounds kept from before: no walk over its vertices).
  void refreshBounds(RendererEntry& e, const MeshRenderer& mr, const glm::mat4& model);

  void renderCamera(Camera& camera);
  void finishFrame();
  std::shared_ptr<Mesh> scratchMesh();

  World& world_;
  RenderDevice& device_;
  animation::CameraDraws draws_;  // the world's CameraDraws service while this lives
  int hookId_ = 0;
  int64_t openFrame_ = -1;  // world frame whose device frame is open
  CameraPass pass_;
  DrawList2D overlay_;
  DebugDraw debug_;
  std::vector<std::shared_ptr<Mesh>> scratch_;
  size_t scratchUsed_ = 0;
  std::vector<glm::vec3> stripPoints_;  // scratch for line and trail strips
  std::vector<RendererEntry> renderers_;
  std::vector<Handle<Light>> lights_;
  int64_t boundsUpdates_ = 0;
  int culledLastPass_ = 0;
};

}  // namespace engine
