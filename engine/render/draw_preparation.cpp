#include "engine/render/draw_preparation.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

/// The states a material's draws take in play, beyond the material's own values: the rim of a hit
/// flash (lit shaders), dissolving (shaders that dissolve), and two-sided drawing (lit shaders on
/// trails and lines).
struct DrawState {
  bool rim, dissolve, twoSided;
};

}  // namespace

DrawPreparationCounts prepareDrawing(RenderDevice& device, int width, int height, int pointLights) {
  namespace p = properties;
  DrawPreparationCounts counts;
  CameraPass pass;
  pass.viewport = {0, 0, 1, 1};
  pass.clearColorBuffer = false;
  pass.hasDirectional = true;
  for (int i = 0; i < std::clamp(pointLights, 0, kMaxPointLights); ++i)
    pass.pointLights.push_back({glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1), 5});
  const std::shared_ptr<const Mesh> quad = RenderAssets::primitive(PrimitiveType::Quad);
  // The items point at their blocks until the pass is drawn: a deque never moves its elements.
  std::deque<MaterialPropertyBlock> blocks;
  std::vector<std::shared_ptr<Material>> materials;
  RenderAssets::forEachMaterial([&](const std::shared_ptr<Material>& m) { materials.push_back(m); });
  auto add = [&](std::shared_ptr<const Mesh> mesh, const Material& m, const MaterialPropertyBlock* block, bool twoSided) {
    DrawItem item{std::move(mesh), &m, block, glm::mat4(1), 1, m.renderQueue(), twoSided};
    (item.queue >= 3000 ? pass.transparent : pass.opaque).push_back(std::move(item));
    ++counts.draws;
  };
  for (const std::shared_ptr<Material>& m : materials) {
    ++counts.materials;
    const ShaderInfo& s = m->shader();
    for (unsigned bits = 0; bits < 8; ++bits) {
      const DrawState st{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      if (!s.lit && (st.rim || st.twoSided)) continue;
      if (!s.dissolve && st.dissolve) continue;
      MaterialPropertyBlock& b = blocks.emplace_back();
      b.setFloat(p::RimStrength, st.rim ? 1.0f : 0.0f);
      b.setFloat(p::DissolveAmount, st.dissolve ? 0.5f : 0.0f);
      add(quad, *m, &b, st.twoSided);
    }
  }
  const Material plain;
  RenderAssets::forEachMesh([&](const std::shared_ptr<Mesh>& mesh) {
    ++counts.meshes;
    add(mesh, plain, nullptr, false);
  });
  DrawList2D overlay;
  std::shared_ptr<Texture> anyImage;
  // Each picture shown smaller than it is and, clipped to one pixel, larger than it is: a device
  // may sample the two ways differently (and a software rasteriser builds its pixel code for each).
  const Effect2D grey{1, 1};
  auto enlarged = [&overlay](const std::shared_ptr<Texture>& t, Effect2D effect) {
    overlay.pushClip({0, 0, 1, 1});
    overlay.quad({0, 0, 2.0f * static_cast<float>(std::max(1, t->image.width)),
                  2.0f * static_cast<float>(std::max(1, t->image.height))},
                 glm::vec4(1), t, {0, 0, 1, 1}, effect);
    overlay.popClip();
  };
  RenderAssets::forEachImage([&](const std::shared_ptr<Texture>& t) {
    ++counts.images;
    overlay.quad({0, 0, 1, 1}, glm::vec4(1), t);
    enlarged(t, {});
    enlarged(t, grey);
    if (!anyImage) anyImage = t;
  });
  // The layer's other programs: a quad without a picture, and greyed ones with and without.
  overlay.quad({0, 0, 1, 1}, glm::vec4(1));
  overlay.quad({0, 0, 1, 1}, glm::vec4(1), nullptr, {0, 0, 1, 1}, grey);
  if (anyImage) overlay.quad({0, 0, 1, 1}, glm::vec4(1), anyImage, {0, 0, 1, 1}, grey);
  device.beginFrame(std::max(1, width), std::max(1, height));
  device.drawPass(pass);
  device.drawOverlay(overlay, std::max(1, width), std::max(1, height));
  device.endFrame();
  return counts;
}

int activePointLights(const World& world) {
  int points = 0;
  for (const Light* l : world.findAll<Light>())
    if (l->isActiveAndEnabled() && l->type != LightType::Directional) ++points;
  return std::min(points, kMaxPointLights);
}

}  // namespace engine
