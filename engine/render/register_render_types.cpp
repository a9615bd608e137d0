/*
 * Makes the render component classes and their enumerations known to the type registry under the
 * names content uses, and supplies mesh colliders with their triangles. registerRenderTypes runs
 * the core registration first, then gives physics::MeshCollider a pointer to collisionMeshOf, then
 * adds the enumerations and classes. Collision triangles are fetched on demand through
 * RenderAssets and kept in a cache of their own, apart from the drawn meshes.
 */
#include "engine/render/register_render_types.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

// Mesh colliders read their triangles from the same mesh and terrain files the renderers draw,
// with the same fallbacks; one triangle mesh per asset, shared by every collider that names it.
std::shared_ptr<const physics::TriangleMesh> collisionMeshOf(physics::MeshAssetKind kind, std::string_view name) {
  // One cache per kind, found by the name as given.
  static std::map<std::string, std::shared_ptr<const physics::TriangleMesh>, std::less<>> caches[2];
  // A mesh and a terrain may share a name, so each kind searches its own map.
  auto& cache = caches[kind == physics::MeshAssetKind::Terrain ? 1 : 0];
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> drawn =
      kind == physics::MeshAssetKind::Terrain ? RenderAssets::terrainMesh(name) : RenderAssets::mesh(name);
  auto tri = std::make_shared<physics::TriangleMesh>();
  // Only positions are copied, one per drawn vertex and in the same order, which is what lets the
  // drawn indices be taken over unchanged.
  tri->vertices.reserve(drawn->vertices.size());
  for (const Vertex& v : drawn->vertices) tri->vertices.push_back(v.position);
  tri->indices = drawn->indices;
  cache.emplace(std::string(name), tri);
  return tri;
}

}  // namespace

void registerRenderTypes() {
  registerCoreTypes();
  physics::MeshCollider::setAssetSource(&collisionMeshOf);
  TypeRegistry& r = TypeRegistry::instance();
  r.addEnum(typeid(MeshPrimitive), "MeshPrimitive",
            {{"None", 0},
             {"Box", 1},
             {"Sphere", 2},
             {"Capsule", 3},
             {"Cylinder", 4},
             {"Cone", 5},
             {"Plane", 6},
             {"Quad", 7}});
  r.addEnum(typeid(LightType), "LightType", {{"Directional", 0}, {"Point", 1}, {"Spot", 2}});
  // The numbers repeat the declaration order in particle_system.h (Local 0, World 1), so a change
  // to the enumerators has to be made here as well.
  r.addEnum(typeid(SimulationSpace), "ParticleSystemSimulationSpace", {{"Local", 0}, {"World", 1}});
  r.addEnum(typeid(ParticleShape), "ParticleSystemShapeType",
            {{"Cone", 0}, {"Sphere", 1}, {"Hemisphere", 2}, {"Box", 3}, {"Point", 4}});
  r.addEnum(typeid(ParticleRenderMode), "ParticleSystemRenderMode", {{"Billboard", 0}, {"HorizontalBillboard", 1}});
  // A base is added before the classes that name it: Renderer, then MeshRenderer, then
  // SkinnedMeshRenderer.
  r.add<Renderer, Component>("Renderer", "Engine");
  r.add<MeshRenderer, Renderer>("MeshRenderer", "Engine");
  r.add<SkinnedMeshRenderer, MeshRenderer>("SkinnedMeshRenderer", "Engine");
  r.add<SpriteRenderer, Renderer>("SpriteRenderer", "Engine");
  r.add<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer", "Engine");
  r.add<LineRenderer, Renderer>("LineRenderer", "Engine");
  r.add<TrailRenderer, Renderer>("TrailRenderer", "Engine");
  r.add<Light, Component>("Light", "Engine");
  r.add<ParticleSystem, Component>("ParticleSystem", "Engine");
}

}  // namespace engine
