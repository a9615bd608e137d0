#include "engine/render/renderer.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_assets.h"
#include "engine/render/scene_renderer.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    privateSlots_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    privateSlots_[0] = false;
  }
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  privateSlots_.assign(materials_.size(), false);
}

Material* Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  if (!privateSlots_[0]) {
    materials_[0] = materials_[0]->clone();
    privateSlots_[0] = true;
  }
  return materials_[0].get();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!materials_[i]) {
      out.push_back(nullptr);
      continue;
    }
    if (!privateSlots_[i]) {
      materials_[i] = materials_[i]->clone();
      privateSlots_[i] = true;
    }
    out.push_back(materials_[i].get());
  }
  return out;
}

bool Renderer::visibleTo(const Camera& camera) const {
  if (!isActiveAndEnabled() || materials_.empty() || !materials_[0]) return false;
  return (camera.cullingMask & (1u << static_cast<unsigned>(gameObject().layer()))) != 0;
}

void colorField(FieldVisitor& v, std::string_view name, glm::vec4& color) {
  Color c(color.r, color.g, color.b, color.a);
  field(v, name, c);
  if (v.isReading()) color = c.vec();
}

void Renderer::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "materials", materialRefs_);
  field(v, "sortingOrder", sortingOrder);
}

void Renderer::onCreated() {
  if (!materials_.empty() || materialRefs_.empty()) return;
  std::vector<std::shared_ptr<Material>> mats;
  for (const auto& ref : materialRefs_) mats.push_back(ref.empty() ? nullptr : RenderAssets::material(ref.name));
  setSharedMaterials(std::move(mats));
}

void Renderer::onEnable() {
  if (auto* scene = world().service<SceneRenderer>()) scene->join(*this);
}

void Renderer::onDisable() {
  if (auto* scene = world().service<SceneRenderer>()) scene->leave(*this);
  registrySlot_ = -1;
}

void MeshRenderer::describeFields(FieldVisitor& v) {
  Renderer::describeFields(v);
  field(v, "mesh", meshRef_);
  field(v, "terrain", terrainRef_);
  field(v, "primitive", primitive_);
}

void MeshRenderer::onCreated() {
  Renderer::onCreated();
  if (mesh) return;
  if (!terrainRef_.empty())
    mesh = RenderAssets::terrainMesh(terrainRef_.name);
  else if (!meshRef_.empty())
    mesh = RenderAssets::mesh(meshRef_.name);
  else if (primitive_ != MeshPrimitive::None)
    mesh = RenderAssets::primitive(static_cast<PrimitiveType>(static_cast<int>(primitive_) - 1));
}

void Light::onEnable() {
  if (auto* scene = world().service<SceneRenderer>()) scene->join(*this);
}

void Light::onDisable() {
  if (auto* scene = world().service<SceneRenderer>()) scene->leave(*this);
  registrySlot_ = -1;
}

void Light::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "lightType", type);
  colorField(v, "color", color);
  field(v, "intensity", intensity);
  field(v, "range", range);
  field(v, "spotAngle", spotAngle);
}

}  // namespace engine
