/*
 * Turns each camera of a world into a CameraPass and hands it to the device, then closes the frame
 * with the overlay. The constructor installs renderCamera as the world's render backend and
 * finishFrame as a Render hook, and whichever runs first in a frame calls beginFrame. Renderers
 * and lights register through join and leave, each storing its own index in the list. buildPass
 * walks those lists, culls, stamps what was looked at and seen, and sorts the draw items. The
 * pass, scratch meshes and strip points are members reused from camera to camera.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/render/frustum.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

// NullRenderDevice ----------------------------------------------------------------------------

void NullRenderDevice::beginFrame(int, int) {
  // Only the running counts are cleared; the public ones keep describing the last finished frame
  // until endFrame replaces them.
  current_ = {};
  currentOverlay_ = 0;
  currentEffects_ = 0;
  currentClears_.clear();
}

void NullRenderDevice::drawPass(const CameraPass& pass) {
  ++current_.passes;
  currentClears_.push_back(pass.clearColor);
  // Each item counts as one draw call and its mesh is read unchecked, so a pass must not contain
  // an item with a null mesh.
  for (const auto* list : {&pass.opaque, &pass.transparent})
    for (const DrawItem& d : *list) {
      ++current_.drawCalls;
      current_.triangles += static_cast<int64_t>(d.mesh->triangleCount());
    }
}

void NullRenderDevice::drawOverlay(const DrawList2D& list, int, int) {
  currentOverlay_ += static_cast<int>(list.batches().size());
  // A batch whose effect is the identity counts as drawn without one.
  for (const Batch2D& b : list.batches()) currentEffects_ += b.effect.identity() ? 0 : 1;
  current_.drawCalls += static_cast<int>(list.batches().size());
}

void NullRenderDevice::endFrame() {
  ++frames;
  last_ = current_;
  overlayBatches = currentOverlay_;
  overlayEffectBatches = currentEffects_;
  clearColors = currentClears_;
}

bool NullRenderDevice::readPixels(Image&) { return false; }

// SceneRenderer -------------------------------------------------------------------------------

Camera* mainCamera(const World& world) { return world.mainCamera(); }

// The world keeps callbacks holding this object's address and pointers to it as a service, so this
// object must stay where it is until the destructor takes them back.
SceneRenderer::SceneRenderer(World& world, RenderDevice& device) : world_(world), device_(device) {
  world_.renderBackend = [this](Camera& camera) { renderCamera(camera); };
  hookId_ = world_.addHook(FramePhase::Render, HookOrder::Renderer, [this](World&) { finishFrame(); });
  world_.attachService<SceneRenderer>(this);
  world_.attachService<animation::CameraDraws>(&draws_);
  // What was enabled before this renderer existed; from now on components join themselves.
  for (Renderer* r : world_.findAll<Renderer>()) join(*r);
  // Components that joined already are ignored by join, so this scan cannot enter one twice.
  for (Light* l : world_.findAll<Light>()) join(*l);
}

SceneRenderer::~SceneRenderer() {
  // Components can outlive this renderer. Their slots go back to -1 so that they can join another
  // one; a stale slot would make join return at once.
  for (RendererEntry& e : renderers_)
    if (Renderer* r = e.renderer.get()) r->registrySlot_ = -1;
  for (Handle<Light>& h : lights_)
    if (Light* l = h.get()) l->registrySlot_ = -1;
  world_.detachService<SceneRenderer>(this);
  world_.detachService<animation::CameraDraws>(&draws_);
  world_.renderBackend = nullptr;
  world_.removeHook(hookId_);
}

namespace {

// Swap-remove from a list whose members know their place; `place(entry, slot)` tells the moved one.
template <class List, class Place>
void removeAt(List& list, int& slot, Place place) {
  // A slot that is out of range means the member is not listed, so leaving twice does no harm.
  if (slot < 0 || static_cast<size_t>(slot) >= list.size()) {
    slot = -1;
    return;
  }
  const size_t i = static_cast<size_t>(slot);
  // With four entries and slot 1, entry 3 moves to place 1, is told its new slot, and the list
  // shrinks to three. The last entry needs no move. This takes constant time but changes the list
  // order, so nothing may depend on that order.
  if (i + 1 != list.size()) {
    list[i] = std::move(list.back());
    place(list[i], slot);
  }
  list.pop_back();
  // Reset last, because slot is a reference into the leaving component and place() above still
  // needs its old value.
  slot = -1;
}

}  // namespace

void SceneRenderer::join(Renderer& renderer) {
  if (renderer.registrySlot_ >= 0) return;
  Kind kind = Kind::Other;
  // The kind is found once here so that each pass can switch and static_cast instead of testing
  // types. Classes derived from MeshRenderer, such as SkinnedMeshRenderer, also get Kind::Mesh.
  if (dynamic_cast<MeshRenderer*>(&renderer))
    kind = Kind::Mesh;
  else if (dynamic_cast<ParticleSystemRenderer*>(&renderer))
    kind = Kind::Particles;
  else if (dynamic_cast<LineRenderer*>(&renderer))
    kind = Kind::Line;
  else if (dynamic_cast<TrailRenderer*>(&renderer))
    kind = Kind::Trail;
  else if (dynamic_cast<SpriteRenderer*>(&renderer))
    kind = Kind::Sprite;
  renderer.registrySlot_ = static_cast<int>(renderers_.size());
  RendererEntry& e = renderers_.emplace_back();
  e.renderer = Handle<Renderer>(&renderer);
  e.kind = kind;
}

void SceneRenderer::leave(Renderer& renderer) {
  removeAt(renderers_, renderer.registrySlot_, [](RendererEntry& e, int slot) {
    // The handle gives null when its component is gone, and then there is no slot to correct.
    if (Renderer* r = e.renderer.get()) r->registrySlot_ = slot;
  });
}

void SceneRenderer::join(Light& light) {
  if (light.registrySlot_ >= 0) return;
  light.registrySlot_ = static_cast<int>(lights_.size());
  lights_.emplace_back(&light);
}

void SceneRenderer::leave(Light& light) {
  removeAt(lights_, light.registrySlot_, [](Handle<Light>& h, int slot) {
    if (Light* l = h.get()) l->registrySlot_ = slot;
  });
}

// Recomputes an entry's world bounds only when the mesh, its version, its pieces or the matrix has
// changed. The mesh must not be null; buildPass checks that before calling.
void SceneRenderer::refreshBounds(RendererEntry& e, const MeshRenderer& mr, const glm::mat4& model) {
  const Mesh* mesh = mr.mesh.get();
  const MeshParts* parts = mr.parts();
  // Worked out before the entry is overwritten below, since it also decides whether the local
  // bounds can be kept. An object that only moved has them transformed again without asking the
  // mesh.
  const bool sameMesh = e.boundsKnown && e.boundsMesh.get() == mesh && e.boundsMeshVersion == mesh->version();
  if (sameMesh && e.boundsParts == parts && (!parts || parts->parts.size() == e.partBounds.size()) &&
      sameBits(e.boundsMatrix, model))
    return;
  ++boundsUpdates_;
  e.boundsKnown = true;
  if (e.boundsMesh.get() != mesh) e.boundsMesh = mr.mesh;
  e.boundsMeshVersion = mesh->version();
  e.boundsParts = parts;
  e.boundsMatrix = model;
  if (!sameMesh) e.meshBounds = mesh->bounds();
  e.bounds = transformBounds(e.meshBounds, model);
  // partBounds runs parallel to the pieces, and buildPass uses one index for both.
  e.partBounds.clear();
  if (parts)
    for (const MeshPart& p : parts->parts) e.partBounds.push_back(transformBounds(p.bounds, model));
}

// Hands out a cleared mesh for geometry built per camera. Each call within a frame moves on to the
// next pool entry, so two items never share one; the pool grows to the largest number used in a
// frame.
std::shared_ptr<Mesh> SceneRenderer::scratchMesh() {
  if (scratchUsed_ == scratch_.size()) {
    auto m = std::make_shared<Mesh>();
    m->dynamic = true;
    scratch_.push_back(std::move(m));
  }
  std::shared_ptr<Mesh>& m = scratch_[scratchUsed_++];
  // A mesh still held by a device from an earlier pass is left to it; take a fresh one.
  if (m.use_count() > 1) {
    m = std::make_shared<Mesh>();
    m->dynamic = true;
  }
  m->vertices.clear();
  m->indices.clear();
  // Moves the version on, so that a holder comparing versions notices the new contents.
  m->markChanged();
  return m;
}

// Fills the pass for one camera. Everything in it is set or cleared first, because the same object
// served the previous camera.
void SceneRenderer::buildPass(Camera& camera, CameraPass& out) {
  const glm::vec4 px = camera.pixelRect();
  out.view = camera.viewMatrix();
  out.projection = camera.projectionMatrix();
  out.cameraPosition = camera.transform().position();
  out.viewport = glm::ivec4(glm::round(px));
  out.clearColor = camera.clearColor;
  out.clearColorBuffer = !camera.clearDepthOnly;
  out.ambient = ambientLight;
  out.time = static_cast<float>(world_.clock().time);
  out.opaque.clear();
  out.transparent.clear();
  out.pointLights.clear();
  out.hasDirectional = false;
  // The pass only points at the debug lines; they stay until finishFrame, so every camera of the
  // frame can draw them.
  out.debugLines = debug_.enabled ? &debug_.lines() : nullptr;

  // Lights: the brightest directional light (the earliest made among equals), and the nearest
  // point lights.
  float bestDirectional = -1;
  uint32_t bestSlot = 0;
  for (const Handle<Light>& h : lights_) {
    const Light* l = h.get();
    if (!l || !l->isActiveAndEnabled()) continue;
    const glm::vec3 color = glm::vec3(l->color) * l->intensity;
    if (l->type == LightType::Directional) {
      // Starting from -1 lets a light of intensity 0 be chosen. Ties go by id index, because the
      // list order changes when lights leave.
      if (l->intensity > bestDirectional || (l->intensity == bestDirectional && l->id().index < bestSlot)) {
        bestDirectional = l->intensity;
        bestSlot = l->id().index;
        out.hasDirectional = true;
        out.directional = {l->transform().position(), l->transform().forward(), color, 0};
      }
    } else {
      // Spot lights come here too and are passed on without their angle.
      out.pointLights.push_back({l->transform().position(), l->transform().forward(), color, l->range});
    }
  }
  if (out.pointLights.size() > static_cast<size_t>(kMaxPointLights)) {
    const glm::vec3 eye = out.cameraPosition;
    // Only the front of the list needs sorting: of twelve lights, the eight nearest the camera are
    // moved there and the other four are cut off.
    std::partial_sort(out.pointLights.begin(), out.pointLights.begin() + kMaxPointLights, out.pointLights.end(),
                      [eye](const PassLight& a, const PassLight& b) {
                        return glm::distance(a.position, eye) < glm::distance(b.position, eye);
                      });
    out.pointLights.resize(kMaxPointLights);
  }

  const Frustum frustum(out.projection * out.view);
  // The wider frustum only decides the seen stamp; drawing uses the exact one. An object just
  // outside the view therefore still counts as possibly seen.
  const Frustum nearView = frustum.grown(kSeenMargin);
  // Each renderer this render looks at is stamped with its frame, and so is each it draws or
  // that lies near its view (Renderer::mayBeSeen); the frame is the world's latest camera render.
  const int64_t frame = world_.clock().frameCount;
  draws_.lastFrame = frame;
  int culled = 0;
  const glm::vec3 camRight = camera.transform().right();
  const glm::vec3 camUp = camera.transform().up();
  // Callers pass 0 as the queue, and the material's own queue replaces it here before the list is
  // chosen: 2999 goes to opaque, 3000 to transparent.
  auto add = [&](DrawItem item) {
    item.queue = item.material->renderQueue();
    (item.queue >= 3000 ? out.transparent : out.opaque).push_back(std::move(item));
  };
  for (RendererEntry& e : renderers_) {
    Renderer* r = e.renderer.get();
    // This check also guarantees a non-null first material, which the particle, line, trail and
    // sprite cases use without testing.
    if (!r || !r->visibleTo(camera)) continue;
    r->lookedAtFrame_ = frame;
    const Material* mat = r->sharedMaterial().get();
    const glm::vec3 pos = r->transform().position();
    const float distance = glm::distance(pos, out.cameraPosition);
    // The low 16 bits are left free for the piece and the material slot. Object 5 starts at
    // 327680; its piece 3 with material 1 adds 3 * 16 + 1 and gives 327729.
    const uint64_t order = uint64_t(r->id().index) << 16;
    switch (e.kind) {
      case Kind::Mesh: {
        auto* mr = static_cast<MeshRenderer*>(r);
        // Leaves before the seen stamp, so a renderer with nothing to draw counts as looked at but
        // not seen.
        if (!mr->mesh || mr->mesh->indices.empty()) break;
        const glm::mat4& model = mr->transform().localToWorldMatrix();
        refreshBounds(e, *mr, model);
        if (nearView.intersects(e.bounds)) r->seenFrame_ = frame;
        const auto& mats = r->sharedMaterials();
        if (e.boundsParts) {
          // Drawn in pieces: each piece that meets the view, at its own distance.
          const std::vector<MeshPart>& parts = e.boundsParts->parts;
          for (size_t p = 0; p < parts.size(); ++p) {
            if (!frustum.intersects(e.partBounds[p])) {
              ++culled;
              continue;
            }
            // A large terrain has one origin, so sorting its squares by that would say little
            // about which is nearer; each uses the centre of its own box.
            const float partDistance = glm::distance(e.partBounds[p].center(), out.cameraPosition);
            // Every filled slot draws the whole piece again with its material.
            for (size_t i = 0; i < mats.size(); ++i) {
              if (!mats[i]) continue;
              add({parts[p].mesh, mats[i].get(), r->propertyBlock(), model, partDistance, 0, false,
                   order | ((p & 0xfffu) << 4) | (i & 0xfu)});
            }
          }
          break;
        }
        if (!frustum.intersects(e.bounds)) {
          ++culled;
          break;
        }
        for (size_t i = 0; i < mats.size(); ++i) {
          if (!mats[i]) continue;
          add({mr->mesh, mats[i].get(), r->propertyBlock(), model, distance, 0, false, order | i});
        }
        break;
      }
      case Kind::Particles: {
        // Stamped before the particle count is tested, so a system that is still empty counts as
        // seen.
        r->seenFrame_ = frame;  // particles, lines and trails are not culled
        auto* ps = r->gameObject().getComponent<ParticleSystem>();
        if (!ps || ps->particleCount() == 0) break;
        auto mesh = scratchMesh();
        appendParticleQuads(*ps, static_cast<ParticleSystemRenderer*>(r)->renderMode, camRight, camUp, *mesh);
        // The vertices are already in world space, so the model matrix is the identity. Only the
        // first material slot is used.
        add({mesh, mat, r->propertyBlock(), glm::mat4(1), distance, 0, true, order});
        break;
      }
      case Kind::Line: {
        r->seenFrame_ = frame;
        auto* lr = static_cast<LineRenderer*>(r);
        if (lr->positions.size() < 2) break;
        std::vector<glm::vec3>& pts = stripPoints_;
        // Copied, since transforming and closing the strip must not change the renderer's own
        // positions.
        pts.assign(lr->positions.begin(), lr->positions.end());
        if (!lr->useWorldSpace)
          for (glm::vec3& p : pts) p = lr->transform().transformPoint(p);
        // Repeating the first point closes the strip: three points become four.
        if (lr->loop) pts.push_back(pts.front());
        auto mesh = scratchMesh();
        appendStrip(pts, lr->style, out.cameraPosition, *mesh);
        if (!mesh->indices.empty()) add({mesh, mat, r->propertyBlock(), glm::mat4(1), distance, 0, true, order});
        break;
      }
      case Kind::Trail: {
        r->seenFrame_ = frame;
        auto* tr = static_cast<TrailRenderer*>(r);
        if (tr->points().empty()) break;
        // Head (the object) first: the style's start is at the object.
        std::vector<glm::vec3>& pts = stripPoints_;
        pts.clear();
        pts.push_back(tr->transform().position());
        // Walks the stored points backwards from the object and skips one that coincides with the
        // last point kept, which would give a segment with no length or direction.
        for (auto it = tr->points().rbegin(); it != tr->points().rend(); ++it)
          if (glm::distance(it->position, pts.back()) > 1e-5f) pts.push_back(it->position);
        auto mesh = scratchMesh();
        appendStrip(pts, tr->style, out.cameraPosition, *mesh);
        if (!mesh->indices.empty()) add({mesh, mat, r->propertyBlock(), glm::mat4(1), distance, 0, true, order});
        break;
      }
      case Kind::Sprite: {
        auto* sr = static_cast<SpriteRenderer*>(r);
        const std::shared_ptr<Mesh>& q = sr->quad();
        const glm::mat4& model = sr->transform().localToWorldMatrix();
        // Computed on each pass; sprites do not use the bounds kept in the entry.
        const Bounds3 box = transformBounds(q->bounds(), model);
        if (nearView.intersects(box)) r->seenFrame_ = frame;
        if (!frustum.intersects(box)) {
          ++culled;
          break;
        }
        add({q, mat, r->propertyBlock(), model, distance, 0, true, order});
        break;
      }
      case Kind::Other:
        r->seenFrame_ = frame;  // drawn some other way: taken as seen
        break;
    }
  }
  culledLastPass_ = culled;
  // std::sort with a total order (ties by object slot, then material slot): as stable as a stable
  // sort over the objects in slot order, and it needs no scratch buffer.
  // Opaque near to far, so the depth test rejects hidden pixels before they are shaded.
  std::sort(out.opaque.begin(), out.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.order < b.order;
  });
  // Within a queue the farthest is drawn first, because blending needs what lies behind to be in
  // place already.
  std::sort(out.transparent.begin(), out.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });
}

void SceneRenderer::renderCamera(Camera& camera) {
  const int64_t frame = world_.clock().frameCount;
  // Several cameras can render in one frame, and only the first of them opens it on the device.
  if (openFrame_ != frame) {
    openFrame_ = frame;
    // Starts the pool again for the new frame; later cameras continue from where the previous one
    // stopped.
    scratchUsed_ = 0;
    device_.beginFrame(world_.screenWidth, world_.screenHeight);
  }
  buildPass(camera, pass_);
  device_.drawPass(pass_);
  // Drop the references to this frame's objects; the lists keep their storage.
  pass_.opaque.clear();
  // Items hold shared references to scratch meshes. Dropping them brings the use count back to
  // one, so scratchMesh can reuse the same objects next frame.
  pass_.transparent.clear();
}

void SceneRenderer::finishFrame() {
  const int64_t frame = world_.clock().frameCount;
  // With no camera rendered this frame is not open yet, and the overlay still needs a begun frame
  // to be drawn into.
  if (openFrame_ != frame) {
    openFrame_ = frame;
    device_.beginFrame(world_.screenWidth, world_.screenHeight);
  }
  device_.drawOverlay(overlay_, world_.screenWidth, world_.screenHeight);
  device_.endFrame();
  // Overlay and debug lines last one frame and must be added again for the next. They are cleared
  // only after the device has finished with them.
  overlay_.clear();
  debug_.clear();
  scratchUsed_ = 0;
}

}  // namespace engine
