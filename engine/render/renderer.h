// Renderers: components that put something on screen with materials, and lights.
//
// Material rules (see material.h): sharedMaterial() is the asset; material() gives this renderer
// its own copy the first time it is called (and that copy from then on); a property block
// overrides properties for this renderer only.
// Renderers are drawn by cameras whose culling mask holds the bit of their object's layer.
// Property clips drive a renderer's floats through its property block ("material.<name>" curves):
// a renderer answers a slot for a built-in float one of its materials declares, and the value goes
// to the block, so shared materials and other renderers stay as they are.
//
// Content fields: "materials" (material asset names, one per slot) and "sortingOrder"; a
// MeshRenderer adds one of "mesh" (a mesh asset), "terrain" (a terrain asset) or "primitive"
// ("Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"). Authored assets are resolved
// when the component is created, unless code has set the material or mesh by then. Copies of an
// object (engine::content::instantiateCopy) take the authored names, so an asset set only by code
// does not travel with a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/property_targets.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/small_vector.h"
#include "engine/core/inline_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_io.h"

namespace engine {

class Camera;

/// A renderer's material slots: one or two held inside the renderer, so a renderer made in a frame
/// allocates nothing for them. Reads as a list (size, [], range-for, ==) and converts to a
/// std::vector for code that edits a copy and sets it back.
class MaterialSlots : public InlineList<std::shared_ptr<Material>, 2> {
 public:
  using InlineList::InlineList;
  operator std::vector<std::shared_ptr<Material>>() const { return {begin(), end()}; }  // NOLINT: on purpose
};

class Renderer : public Component, public animation::MaterialFloatTarget {
 public:
  /// The first material slot (null when there is none).
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(std::shared_ptr<Material> material);
  const MaterialSlots& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// Sets one slot (empty slots are added up to it when the list is shorter); the slot holds no
  /// private copy from then on. Replaces one material without copying the list.
  void setSharedMaterial(size_t slot, std::shared_ptr<Material> material);

  /// This renderer's own material: on the first call the shared one is replaced by a private
  /// copy, which later calls return. Null when the renderer has no material.
  Material* material();
  /// Every slot made private as material() does for the first.
  std::vector<Material*> materials();
  /// True once the first slot holds this renderer's private copy.
  bool hasPrivateMaterial() const { return !privateSlots_.empty() && privateSlots_[0]; }

  void setPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  /// Copies the current overrides into `out` (empty when there are none).
  void getPropertyBlock(MaterialPropertyBlock& out) const { out = block_ ? *block_ : MaterialPropertyBlock{}; }
  const MaterialPropertyBlock* propertyBlock() const { return block_ && !block_->empty() ? &*block_ : nullptr; }
  void clearPropertyBlock() { block_.reset(); }

  /// Order among transparent renderers at the same distance (higher draws later).
  int sortingOrder = 0;

  /// Drawn by this camera: active, enabled, with a material, and on a layer in the camera's mask.
  bool visibleTo(const Camera& camera) const;

  /// Whether a camera may show this renderer now: in a world drawn by the scene renderer, the
  /// latest camera render drew it or had it within SceneRenderer::kSeenMargin of its view (or no
  /// render has looked at it since it was enabled); never in a world that draws nothing; always in
  /// a world that says nothing of its cameras (animation::CameraDraws).
  bool mayBeSeen(const animation::CameraDraws& draws) const override;
  bool mayBeSeenNow() const;

  void describeFields(FieldVisitor& v) override;

  /// Clip binding: the slot of a built-in float a material of this renderer declares, else none.
  int animatedMaterialFloatSlot(std::string_view name) override;
  void setAnimatedMaterialFloatSlot(int slot, float value) override;
  void setAnimatedMaterialFloat(std::string_view name, float value) override;

 protected:
  /// Resolves the authored materials. Subclasses that override it call it first.
  void onCreated() override;
  /// Join and leave the scene renderer's list of what can draw. Subclasses that override them
  /// call these first.
  void onEnable() override;
  void onDisable() override;

 private:
  friend class SceneRenderer;
  int registrySlot_ = -1;  // place in the scene renderer's list while enabled
  int64_t lookedAtFrame_ = -1;  // the last camera render that looked at it since it was enabled
  int64_t seenFrame_ = -1;      // the last camera render that drew it or had it near its view
  InlineList<AssetRef<Material>, 2> materialRefs_;
  MaterialSlots materials_;
  SmallVector<uint8_t, 2> privateSlots_;  // per slot: 1 when it holds this renderer's own copy
  std::optional<MaterialPropertyBlock> block_;
};

/// Draws a mesh with the object's transform.
enum class MeshPrimitive { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;

  /// What content asked for (empty / None when the mesh was set by code).
  const AssetRef<Mesh>& meshAsset() const { return meshRef_; }
  MeshPrimitive primitive() const { return primitive_; }
  void describeFields(FieldVisitor& v) override;

  /// Pieces the mesh is drawn in, each culled on its own (an authored terrain gets its squares,
  /// see RenderAssets::terrainParts). They count only while `mesh` is the mesh they were cut from,
  /// unedited since: after a change of mesh the whole mesh is drawn again.
  void setParts(std::shared_ptr<const MeshParts> parts) { parts_ = std::move(parts); }
  /// The pieces in use now, or null (draw the whole mesh).
  const MeshParts* parts() const {
    return parts_ && mesh && parts_->source == mesh.get() && parts_->sourceVersion == mesh->version() ? parts_.get()
                                                                                                       : nullptr;
  }

 protected:
  void onCreated() override;

 private:
  std::shared_ptr<const MeshParts> parts_;
  AssetRef<Mesh> meshRef_;
  AssetRef<Terrain> terrainRef_;
  MeshPrimitive primitive_ = MeshPrimitive::None;
};

/// A mesh renderer over a mesh with blend shapes: it draws its own copy of the shared mesh with
/// the shapes' offsets added by their weights (0..100 each). Content fields: those of MeshRenderer
/// ("mesh" names the shared mesh) and "blendShapeWeights" (one number per shape, missing ones 0).
/// The drawn copy is made again at once whenever a weight changes.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  /// The mesh with the blend shapes (what `mesh` was when created, or what was set since).
  const std::shared_ptr<Mesh>& sharedMesh() const { return shared_; }
  void setSharedMesh(std::shared_ptr<Mesh> m);
  int blendShapeCount() const { return shared_ ? static_cast<int>(shared_->blendShapes.size()) : 0; }
  /// The index of the named shape, or -1.
  int blendShapeIndex(std::string_view name) const;
  float getBlendShapeWeight(int index) const;
  /// Out of range: one log line, nothing changes.
  void setBlendShapeWeight(int index, float weight);
  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  void reblend();
  std::shared_ptr<Mesh> shared_;
  std::vector<float> weights_;
};

enum class LightType { Directional, Point, Spot };

/// A light. Disabled lights (component or object) light nothing. Spot lights light as point
/// lights within their range; the cone is kept for gizmos.
class Light : public Component {
 public:
  LightType type = LightType::Point;
  glm::vec4 color{1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;  ///< degrees
  /// Content: "lightType", "color", "intensity", "range", "spotAngle".
  void describeFields(FieldVisitor& v) override;

 protected:
  /// Join and leave the scene renderer's list of lights.
  void onEnable() override;
  void onDisable() override;

 private:
  friend class SceneRenderer;
  int registrySlot_ = -1;  // place in the scene renderer's list while enabled
};

/// Reads or writes a glm colour through a Color field, so content may write "#rrggbb" too.
void colorField(FieldVisitor& v, std::string_view name, glm::vec4& color);

}  // namespace engine
