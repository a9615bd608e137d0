// Colliders: the shapes an object has in the physics world. A collider placed on an object is in
// the world while it is enabled and its object is active; it follows the object's transform
// (position, rotation, scale), synced before each physics step.
//
// - A collider without a RigidBody on its object or an ancestor is static. Static colliders never
//   meet each other: a pair raises trigger events only when at least one side has a rigid body
//   (kinematic bodies count).
// - `isTrigger`: no solid contact; overlaps raise trigger events (see TriggerListener).
// - Fields may be changed at any time; the physics shape is rebuilt at the next sync. They are
//   PhysicsSettings: an assignment tells the physics world (a vector is assigned whole).
// - A physics world must exist for the object's World (PhysicsWorld); without one a collider is
//   only data (navigation builds still read its triangles).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/physics_setting.h"
#include "engine/physics/triangle_mesh.h"

namespace engine::physics {

class RigidBody;

enum class ColliderShape { Sphere, Capsule, Box, Mesh };

/// Bounds of authored collider shapes (a value outside is logged at load and the nearest bound is
/// used): sizes 0..10 km, shape offsets within 100 km of the object.
inline constexpr float kMaxColliderSize = 10000;
inline constexpr float kMaxColliderOffset = 100000;

/// What the physics world compares to decide whether a shape must be rebuilt.
struct ShapeParams {
  ColliderShape kind = ColliderShape::Box;
  glm::vec3 size{0};  ///< box: full size; sphere: (radius, 0, 0); capsule: (radius, height, direction)
  const TriangleMesh* mesh = nullptr;
  friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

class Collider : public Component {
 public:
  PhysicsSetting<glm::vec3> center{this, glm::vec3(0)};  ///< offset of the shape in the object's local space (each -1e5..1e5)
  PhysicsSetting<bool> isTrigger{this, false};

  /// The layers of the colliders this one may meet, besides what the layer matrix lets its layer
  /// meet (a pair needs each side's layer in the other's set): every layer unless narrowed. A
  /// trigger whose listeners act on some layers only may leave out the rest, so that a step
  /// neither tests nor reports pairs nobody acts on. A change applies from the next sync, as a
  /// change of layer does (pairs with layers left out end there; pairs with layers let in begin).
  PhysicsSetting<uint32_t> meetsLayers{this, ~0u};

  /// Whether the listeners that hear this trigger's events act on other triggers (true unless
  /// said otherwise; read for triggers only). Two triggers neither of which hears triggers make no
  /// pair: neither side would act on the other's events, so a step neither tests nor reports it.
  /// A trigger whose listeners act on solid colliders only (characters, ground) says false. A
  /// change applies from the next sync, as a change of meetsLayers does.
  PhysicsSetting<bool> hearsTriggers{this, true};

  void describeFields(FieldVisitor& v) override;

  virtual ColliderShape shape() const = 0;
  virtual ShapeParams params() const = 0;

  /// The rigid body on this object or its nearest ancestor that has one, or null (a static collider).
  RigidBody* attachedRigidBody() const;
  /// Shape centre in world space.
  glm::vec3 worldCenter() const;
  /// Appends world-space triangles approximating the shape, three points per triangle, faces
  /// wound counter-clockwise seen from outside (navigation builds and debug drawing use them).
  virtual void appendWorldTriangles(std::vector<glm::vec3>& out) const = 0;

 protected:
  Collider() = default;
  void onEnable() override;
  void onDisable() override;
};

class SphereCollider final : public Collider {
 public:
  PhysicsSetting<float> radius{this, 0.5f};  ///< 0..1e4; scaled by the largest axis of the object's scale
  void describeFields(FieldVisitor& v) override;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  ShapeParams params() const override { return {ColliderShape::Sphere, {radius.value(), 0, 0}, nullptr}; }
  /// World radius (radius times the largest absolute scale).
  float worldRadius() const;
  void appendWorldTriangles(std::vector<glm::vec3>& out) const override;
};

class CapsuleCollider final : public Collider {
 public:
  PhysicsSetting<float> radius{this, 0.5f};  ///< 0..1e4
  PhysicsSetting<float> height{this, 2.0f};  ///< 0..1e4, end to end, caps included; never less than 2 * radius in effect
  PhysicsSetting<int> direction{this, 1};    ///< axis of the capsule: 0 = x, 1 = y, 2 = z
  void describeFields(FieldVisitor& v) override;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  ShapeParams params() const override { return {ColliderShape::Capsule, {radius.value(), height.value(), float(direction)}, nullptr}; }
  void appendWorldTriangles(std::vector<glm::vec3>& out) const override;
};

class BoxCollider final : public Collider {
 public:
  PhysicsSetting<glm::vec3> size{this, glm::vec3(1)};  ///< full size along the local axes, each 0..1e4
  void describeFields(FieldVisitor& v) override;
  ColliderShape shape() const override { return ColliderShape::Box; }
  ShapeParams params() const override { return {ColliderShape::Box, size, nullptr}; }
  void appendWorldTriangles(std::vector<glm::vec3>& out) const override;
};

/// The two asset kinds a mesh collider takes its triangles from (content/render/meshes and
/// content/render/terrain); the files are read by the module that owns them.
struct MeshAsset {
  static constexpr const char* kAssetKind = "render/meshes";
};
struct TerrainAsset {
  static constexpr const char* kAssetKind = "render/terrain";
};
enum class MeshAssetKind { Mesh, Terrain };

/// Terrain and scenery. A mesh collider is static or kinematic; a dynamic body treats it as kinematic.
/// Its triangles are set in code (`mesh`) or authored as a mesh or terrain asset ("mesh" or
/// "terrain"), loaded when the collider is first enabled; the terrain wins when both are named.
class MeshCollider final : public Collider {
 public:
  /// Local space; an empty or invalid mesh is left out (logged). A mesh is not changed in place
  /// once given: assign another one.
  PhysicsSetting<std::shared_ptr<const TriangleMesh>> mesh{this, nullptr};
  AssetRef<MeshAsset> meshAsset;
  AssetRef<TerrainAsset> terrainAsset;

  /// Turns an asset name into triangles in the asset's own space; null when it cannot be read
  /// (after a log line). Installed once by the module that reads those files; class-wide.
  using AssetSource = std::shared_ptr<const TriangleMesh> (*)(MeshAssetKind kind, std::string_view name);
  static void setAssetSource(AssetSource source);

  /// Loads the authored asset into `mesh` when `mesh` is not set yet (also done on enable).
  void resolveAsset();
  void describeFields(FieldVisitor& v) override;
  ColliderShape shape() const override { return ColliderShape::Mesh; }
  ShapeParams params() const override { return {ColliderShape::Mesh, {0, 0, 0}, mesh.value().get()}; }
  void appendWorldTriangles(std::vector<glm::vec3>& out) const override;

 protected:
  void onEnable() override;
};

}  // namespace engine::physics
