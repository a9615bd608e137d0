/*
 * Puts colliders into the physics world and takes them out as they are enabled and disabled,
 * passes their authored fields to a FieldVisitor, and turns their shapes into world-space
 * triangles. A mesh collider also loads its triangles from an asset name, through one source
 * function shared by the whole process that must be installed before such a collider is enabled.
 * Spheres and capsules share one tessellator and differ in how they place its points; boxes and
 * meshes send their points through the object's transform.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {

RigidBody* Collider::attachedRigidBody() const { return gameObject().getComponentInParent<RigidBody>(); }

glm::vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

void Collider::onEnable() {
  if (PhysicsWorld* p = world().service<PhysicsWorld>()) p->addCollider(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* p = world().service<PhysicsWorld>()) p->removeCollider(*this);
}

namespace {

// A setting through a field description: the visitor reads or writes a copy, which is assigned
// back (a value read from content tells the physics world like any other assignment).
template <class T, class... Range>
void settingField(FieldVisitor& v, std::string_view name, PhysicsSetting<T>& setting, Range... range) {
  T value = setting;
  // Without bounds the value is visited as it is, so limits on such a setting have to be applied
  // where it is used.
  if constexpr (sizeof...(Range) > 0)
    fieldInRange(v, name, value, range...);
  else
    field(v, name, value);
  setting = value;
}

}  // namespace

void Collider::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  settingField(v, "center", center, -kMaxColliderOffset, kMaxColliderOffset);
  settingField(v, "isTrigger", isTrigger);
}

void SphereCollider::describeFields(FieldVisitor& v) {
  Collider::describeFields(v);
  settingField(v, "radius", radius, 0.0f, kMaxColliderSize);
}

void CapsuleCollider::describeFields(FieldVisitor& v) {
  Collider::describeFields(v);
  settingField(v, "radius", radius, 0.0f, kMaxColliderSize);
  settingField(v, "height", height, 0.0f, kMaxColliderSize);
  // Visited without a range; appendWorldTriangles clamps it to 0..2 before using it as an axis
  // index.
  settingField(v, "direction", direction);
}

void BoxCollider::describeFields(FieldVisitor& v) {
  Collider::describeFields(v);
  settingField(v, "size", size, 0.0f, kMaxColliderSize);
}

namespace {
MeshCollider::AssetSource& assetSource() {
  static MeshCollider::AssetSource source = nullptr;
  return source;
}
}  // namespace

void MeshCollider::setAssetSource(AssetSource source) { assetSource() = source; }

void MeshCollider::describeFields(FieldVisitor& v) {
  Collider::describeFields(v);
  field(v, "mesh", meshAsset);
  field(v, "terrain", terrainAsset);
}

// A mesh that is already set wins over both asset names, so naming another asset later changes
// nothing while `mesh` is set. A load that gives null leaves `mesh` null, and the next enable
// tries again.
void MeshCollider::resolveAsset() {
  if (mesh || (meshAsset.empty() && terrainAsset.empty())) return;
  if (!assetSource()) {
    log::error("MeshCollider on " + std::string(gameObject().name()) +
               ": no mesh asset reader is installed; the collider is left out");
    return;
  }
  mesh = terrainAsset.empty() ? assetSource()(MeshAssetKind::Mesh, meshAsset.name)
                              : assetSource()(MeshAssetKind::Terrain, terrainAsset.name);
}

void MeshCollider::onEnable() {
  // Must come before the base call, so that the collider already has its triangles when
  // addCollider receives it.
  resolveAsset();
  Collider::onEnable();
}

namespace {

void pushQuad(std::vector<glm::vec3>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // Splits along the diagonal a-c; both triangles keep the corner order, so the quad's winding is
  // theirs too.
  out.insert(out.end(), {a, b, c, a, c, d});
}

// A UV sphere or capsule around the local axis y, then mapped to world space by `map`.
template <class Map>
void roundShape(std::vector<glm::vec3>& out, float r, float halfCylinder, Map map) {
  constexpr int kSlices = 12, kStacks = 6;  // stacks per hemisphere
  auto point = [&](int stack, int slice) {
    // stack 0 = top pole, 2 * kStacks = bottom pole
    float phi = glm::pi<float>() * float(stack) / float(2 * kStacks);
    float theta = glm::two_pi<float>() * float(slice) / float(kSlices);
    glm::vec3 p(r * std::sin(phi) * std::cos(theta), r * std::cos(phi), r * std::sin(phi) * std::sin(theta));
    // The equator ring (stack 6) moves up and the next ring down. With r = 0.5 and halfCylinder =
    // 0.5, the band between them runs from y = 0.5 to about y = -0.63.
    p.y += stack <= kStacks ? halfCylinder : -halfCylinder;
    return map(p);
  };
  for (int st = 0; st < 2 * kStacks; ++st) {
    for (int sl = 0; sl < kSlices; ++sl) {
      // Going round the ring before going down makes the faces counter-clockwise from outside,
      // provided `map` does not mirror. At each pole one triangle of the quad shrinks to
      // practically no area.
      glm::vec3 a = point(st, sl), b = point(st, sl + 1), c = point(st + 1, sl + 1), d = point(st + 1, sl);
      pushQuad(out, a, b, c, d);  // the band below the top equator spans the cylinder part
    }
  }
}

}  // namespace

float SphereCollider::worldRadius() const {
  // Absolute values let a mirrored object keep a positive radius: scale (2, -3, 1) with radius 0.5
  // gives 1.5.
  glm::vec3 s = glm::abs(transform().lossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

void SphereCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
  glm::vec3 c = worldCenter();
  float r = worldRadius();
  roundShape(out, r, 0, [&](glm::vec3 p) { return c + p; });
}

void CapsuleCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
  glm::vec3 s = glm::abs(transform().lossyScale());
  int dir = std::clamp(direction.value(), 0, 2);
  // The radius follows the larger scale of the two axes across the capsule; % 3 wraps, so
  // direction 2 looks at axes 0 and 1.
  float r = radius * std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
  // Height counts the caps: height 2 and radius 0.5 at scale 1 leave a half cylinder of 0.5. A
  // height below 2 * r gives 0, a plain sphere.
  float half = std::max(0.0f, height * s[dir] * 0.5f - r);
  glm::quat rot = transform().rotation();
  glm::quat axis(1, 0, 0, 0);  // local y onto the capsule's axis
  if (dir == 0) axis = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1));
  if (dir == 2) axis = glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0));
  glm::vec3 c = worldCenter();
  roundShape(out, r, half, [&](glm::vec3 p) { return c + rot * (axis * p); });
}

void BoxCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
  const glm::vec3 h = size.value() * 0.5f;
  const glm::vec3 offset = center;
  auto w = [&](float x, float y, float z) { return transform().transformPoint(offset + glm::vec3(x, y, z)); };
  // The digits stand for x, y, z, with 1 on the positive side: for size (2, 4, 6), p100 is (1, -2,
  // -3) before offset and transform.
  glm::vec3 p000 = w(-h.x, -h.y, -h.z), p100 = w(h.x, -h.y, -h.z), p010 = w(-h.x, h.y, -h.z), p110 = w(h.x, h.y, -h.z),
            p001 = w(-h.x, -h.y, h.z), p101 = w(h.x, -h.y, h.z), p011 = w(-h.x, h.y, h.z), p111 = w(h.x, h.y, h.z);
  // Counter-clockwise seen from outside.
  pushQuad(out, p010, p011, p111, p110);  // top (+y)
  pushQuad(out, p000, p100, p101, p001);  // bottom (-y)
  pushQuad(out, p100, p110, p111, p101);  // +x
  pushQuad(out, p000, p001, p011, p010);  // -x
  pushQuad(out, p001, p101, p111, p011);  // +z
  pushQuad(out, p000, p010, p110, p100);  // -z
}

void MeshCollider::appendWorldTriangles(std::vector<glm::vec3>& out) const {
  if (!mesh || !mesh->valid()) return;
  out.reserve(out.size() + mesh->indices.size());
  const glm::vec3 offset = center;
  // One point per index, so shared vertices are repeated and the winding is the mesh's own.
  for (uint32_t i : mesh->indices) out.push_back(transform().transformPoint(offset + mesh->vertices[i]));
}

}  // namespace engine::physics
