/*
 * Resolves the materials and meshes that content names, gives a renderer its own copies when it
 * wants to change them, and enters renderers and lights in the scene renderer's lists while they
 * are enabled. Fields fill references first, onCreated turns them into assets where code has set
 * none, and onEnable joins the SceneRenderer service if the world has one. materials_ and
 * privateSlots_ must keep the same length, because the flag at an index tells whether that slot
 * may be written in place. The scene renderer writes the frame stamps that mayBeSeen reads.
 */
#include "engine/render/renderer.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_assets.h"
#include "engine/render/scene_renderer.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    privateSlots_.push_back(0);
  } else {
    materials_[0] = std::move(material);
    // Clearing the flag makes the next material() call clone again; left at 1, it would hand out
    // the shared asset for writing.
    privateSlots_[0] = 0;
  }
}

void Renderer::setSharedMaterial(size_t slot, std::shared_ptr<Material> material) {
  // Setting slot 2 of a one-slot list grows it to three and leaves slot 1 null, which drawing
  // skips.
  if (slot >= materials_.size()) {
    materials_.resize(slot + 1);
    privateSlots_.resize(slot + 1);
  }
  materials_[slot] = std::move(material);
  privateSlots_[slot] = 0;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_.assign(std::make_move_iterator(materials.begin()), std::make_move_iterator(materials.end()));
  privateSlots_.clear();
  privateSlots_.resize(materials_.size(), 0);
}


Material* Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  // Cloning happens once per assignment, so pointers from repeated calls agree until the slot is
  // set again.
  if (!privateSlots_[0]) {
    materials_[0] = materials_[0]->clone();
    privateSlots_[0] = 1;
  }
  return materials_[0].get();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    // Empty slots stay in the result as null, so an index means the same slot in both lists.
    if (!materials_[i]) {
      out.push_back(nullptr);
      continue;
    }
    if (!privateSlots_[i]) {
      materials_[i] = materials_[i]->clone();
      privateSlots_[i] = 1;
    }
    out.push_back(materials_[i].get());
  }
  return out;
}

bool Renderer::visibleTo(const Camera& camera) const {
  // The first slot decides for the whole renderer: with it null nothing is drawn, even if later
  // slots hold materials.
  if (!isActiveAndEnabled() || materials_.empty() || !materials_[0]) return false;
  // Layer 3 tests bit 8 of the mask.
  return (camera.cullingMask & (1u << static_cast<unsigned>(gameObject().layer()))) != 0;
}

void colorField(FieldVisitor& v, std::string_view name, glm::vec4& color) {
  Color c(color.r, color.g, color.b, color.a);
  field(v, name, c);
  // Written back only when reading, so saving leaves the caller's colour untouched by the
  // conversion.
  if (v.isReading()) color = c.vec();
}

int Renderer::animatedMaterialFloatSlot(std::string_view name) {
  const std::optional<PropertyId> id = propertyId(name);
  if (!id) return animation::kNoAnimatedSlot;
  for (const auto& m : materials_) {
    // A property of that name with another kind of value, such as a colour, does not end the
    // search; a later material may declare it as a float.
    const PropertyValue* declared = m && m->hasProperty(*id) ? m->find(*id) : nullptr;
    if (declared && std::holds_alternative<float>(*declared)) {
      if (!block_) block_.emplace();  // made here so the frames that write it allocate nothing
      return id->index;
    }
  }
  return animation::kNoAnimatedSlot;
}

void Renderer::setAnimatedMaterialFloatSlot(int slot, float value) {
  // The check comes before the narrowing to uint8_t below, which would otherwise wrap a large slot
  // onto a different property.
  if (slot < 0 || slot >= properties::kCount) return;
  // The block made at binding may have been removed by clearPropertyBlock since, so it is made
  // again if needed.
  if (!block_) block_.emplace();
  block_->setFloat(PropertyId{uint8_t(slot)}, value);
}

void Renderer::setAnimatedMaterialFloat(std::string_view name, float value) {
  if (const int slot = animatedMaterialFloatSlot(name); slot >= 0) setAnimatedMaterialFloatSlot(slot, value);
}

void Renderer::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  // A list of asset names, described element by element as field() does a std::vector.
  size_t count = 0;
  if (v.enterList("materials", materialRefs_.size(), count)) {
    if (v.isReading()) materialRefs_.resize(count);
    // The second bound keeps the index inside the list whatever count the visitor reports.
    for (size_t i = 0; i < count && i < materialRefs_.size(); ++i) {
      v.enterElement(i);
      field(v, "", materialRefs_[i]);
      v.leave();
    }
    v.leave();
  }
  field(v, "sortingOrder", sortingOrder);
}

void Renderer::onCreated() {
  // Materials set by code before creation win over the authored names.
  if (!materials_.empty() || materialRefs_.empty()) return;
  materials_.clear();
  // What each reference keeps (handed on by a build plan) is used as it stands; a reference not
  // resolved yet, or outliving a cleared cache, looks its name up once.
  for (const auto& ref : materialRefs_) materials_.push_back(ref.get());
  privateSlots_.clear();
  privateSlots_.resize(materials_.size(), 0);
}

void Renderer::onEnable() {
  lookedAtFrame_ = seenFrame_ = -1;  // shown until a camera render looks at it
  if (auto* scene = world().service<SceneRenderer>()) scene->join(*this);
}

// Compares with the last rendered frame, not the current clock, so the answer holds between
// renders. With lastFrame 120, a stamp of 120 from any camera gives true and 119 gives false.
bool Renderer::mayBeSeen(const animation::CameraDraws& draws) const {
  if (draws.drawsNothing) return false;
  if (draws.lastFrame < 0 || lookedAtFrame_ < 0) return true;
  return seenFrame_ >= draws.lastFrame;
}

bool Renderer::mayBeSeenNow() const {
  const animation::CameraDraws* draws = world().service<animation::CameraDraws>();
  return !draws || mayBeSeen(*draws);
}

void Renderer::onDisable() {
  if (auto* scene = world().service<SceneRenderer>()) scene->leave(*this);
  // Reset even when no scene renderer is left to do it, because join ignores a renderer whose slot
  // is not negative.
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
  // Terrain is tried first, then the mesh name, then the primitive. MeshPrimitive has None at 0,
  // so one is subtracted for PrimitiveType: Box goes from 1 to 0.
  if (!terrainRef_.empty()) {
    mesh = RenderAssets::terrainMesh(terrainRef_.name);
    parts_ = RenderAssets::terrainParts(terrainRef_.name);
  } else if (!meshRef_.empty())
    mesh = meshRef_.get();
  else if (primitive_ != MeshPrimitive::None)
    mesh = RenderAssets::primitive(static_cast<PrimitiveType>(static_cast<int>(primitive_) - 1));
}

void SkinnedMeshRenderer::describeFields(FieldVisitor& v) {
  MeshRenderer::describeFields(v);
  field(v, "blendShapeWeights", weights_);
}

void SkinnedMeshRenderer::onCreated() {
  MeshRenderer::onCreated();
  // At this point mesh is the shared asset itself; setSharedMesh keeps it as the source and puts a
  // separate copy in its place for drawing.
  setSharedMesh(mesh);
}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> m) {
  shared_ = std::move(m);
  if (!shared_) {
    mesh = nullptr;
    return;
  }
  // Weights read from content survive: two weights on a mesh with four shapes become those two
  // followed by two zeros.
  weights_.resize(shared_->blendShapes.size(), 0.0f);
  // A new mesh is made when there is none or when mesh is the source itself, so blending never
  // writes into the shared asset. Otherwise the existing copy is filled again.
  if (!mesh || mesh == shared_) {
    mesh = std::make_shared<Mesh>();
    mesh->name = shared_->name + " (blended)";
  }
  reblend();
}

int SkinnedMeshRenderer::blendShapeIndex(std::string_view name) const {
  for (int i = 0; i < blendShapeCount(); ++i)
    if (shared_->blendShapes[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

float SkinnedMeshRenderer::getBlendShapeWeight(int index) const {
  // Bounded by the weights rather than the shapes, so authored weights can be read before a mesh
  // is set.
  return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= blendShapeCount()) {
    log::warning("SkinnedMeshRenderer on \"" + std::string(gameObject().name()) + "\": no blend shape " +
                 std::to_string(index) + " (the mesh has " + std::to_string(blendShapeCount()) + ")");
    return;
  }
  // An unchanged weight returns early, since reblend runs over the mesh at once.
  if (weights_[static_cast<size_t>(index)] == weight) return;
  weights_[static_cast<size_t>(index)] = weight;
  reblend();
}

void SkinnedMeshRenderer::reblend() {
  // Code can assign the public mesh field, so this checks again that the target is not the source.
  if (shared_ && mesh && mesh != shared_) applyBlendShapes(*shared_, weights_.data(), weights_.size(), *mesh);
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
