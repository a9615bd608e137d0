#include "engine/render/renderer.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"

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

}  // namespace engine
