#include "engine/render/register_render_types.h"

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {

void registerRenderTypes() {
  registerCoreTypes();
  TypeRegistry& r = TypeRegistry::instance();
  r.addEnum(typeid(MeshPrimitive), "MeshPrimitive",
            {{"None", 0}, {"Box", 1}, {"Sphere", 2}, {"Capsule", 3}, {"Cylinder", 4}, {"Cone", 5}, {"Plane", 6}, {"Quad", 7}});
  r.addEnum(typeid(LightType), "LightType", {{"Directional", 0}, {"Point", 1}, {"Spot", 2}});
  r.addEnum(typeid(SimulationSpace), "ParticleSystemSimulationSpace", {{"Local", 0}, {"World", 1}});
  r.addEnum(typeid(ParticleShape), "ParticleSystemShapeType",
            {{"Cone", 0}, {"Sphere", 1}, {"Hemisphere", 2}, {"Box", 3}, {"Point", 4}});
  r.addEnum(typeid(ParticleRenderMode), "ParticleSystemRenderMode", {{"Billboard", 0}, {"HorizontalBillboard", 1}});
  r.add<Renderer, Component>("Renderer", "Engine");
  r.add<MeshRenderer, Renderer>("MeshRenderer", "Engine");
  r.add<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer", "Engine");
  r.add<LineRenderer, Renderer>("LineRenderer", "Engine");
  r.add<TrailRenderer, Renderer>("TrailRenderer", "Engine");
  r.add<Light, Component>("Light", "Engine");
  r.add<ParticleSystem, Component>("ParticleSystem", "Engine");
}

}  // namespace engine
