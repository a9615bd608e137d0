#include "demo_scene.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "demo_layout.h"
#include "engine/core/camera.h"
#include "engine/core/content_paths.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/render/mesh_io.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/Core.h"

namespace hw::demo {

using namespace engine;

namespace {

MeshRenderer* addMesh(GameObject* go, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
  auto* r = go->addComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->setSharedMaterial(std::move(material));
  return r;
}

std::shared_ptr<Material> litMaterial(const char* name, glm::vec4 color) {
  auto m = std::make_shared<Material>("Hearthward/Lit");
  m->name = name;
  m->setColor("_Color", color);
  return m;
}

ParticleSystem* addFireSystem(GameObject* go, const char* shader, glm::vec4 tint) {
  auto* ps = go->addComponent<ParticleSystem>();
  ps->randomSeed = 11;
  ps->main.startLifetime = {0.6f, 1.1f};
  ps->main.startSpeed = {0.8f, 1.6f};
  ps->main.startSize = {0.35f, 0.6f};
  ps->main.startColor = kFireColor;
  ps->main.simulationSpace = SimulationSpace::World;
  ps->main.maxParticles = 200;
  ps->emission.rateOverTime = 70;
  ps->shape.shape = ParticleShape::Cone;
  ps->shape.angle = 12;
  ps->shape.radius = 0.25f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient({{{1, 1, 0.6f}, 0}, {{1, 0.35f, 0.05f}, 0.6f}, {{0.4f, 0.1f, 0.05f}, 1}},
                                         {{0.0f, 0}, {1, 0.15f}, {0.7f, 0.6f}, {0, 1}});
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = Curve::linear(0, 1, 1, 0.4f);
  auto* r = go->addComponent<ParticleSystemRenderer>();
  auto mat = std::make_shared<Material>(shader);
  mat->name = "fire";
  mat->setColor("_TintColor", tint);
  mat->setTexture("_MainTex", softDiscTexture());
  r->setSharedMaterial(mat);
  return ps;
}

}  // namespace

void buildDemoScene(World& world) {
  const Layers& layers = Layers::project();

  // Lights.
  GameObject* sun = world.createObject("Sun");
  sun->transform().setRotation(lookRotation(glm::normalize(glm::vec3(-0.4f, -0.8f, 0.6f))));
  auto* sunLight = sun->addComponent<Light>();
  sunLight->type = LightType::Directional;
  sunLight->color = {1, 0.96f, 0.88f, 1};
  sunLight->intensity = 0.9f;

  // Terrain.
  GameObject* ground = world.createObject("Terrain");
  if (int l = layers.nameToLayer("Terrain"); l >= 0) ground->setLayer(l);
  Terrain terrain = loadTerrainOrFallback(contentPath("render/terrain/demo_field.json"));
  addMesh(ground, std::make_shared<Mesh>(terrain.buildMesh()), litMaterial("terrain", glm::vec4(1)));

  // The knight: a capsule with a sword in its right hand.
  GameObject* knight = world.createObject("Knight");
  if (int l = layers.nameToLayer("Player"); l >= 0) knight->setLayer(l);
  knight->transform().setPosition(kKnightPosition);
  MeshRenderer* body = addMesh(knight, std::make_shared<Mesh>(primitives::capsule()), litMaterial("knight", kKnightColor));
  body->material()->setColor("_RimColor", {0.7f, 0.85f, 1, 1});
  body->material()->setFloat("_RimStrength", 0.6f);
  GameObject* sword = world.createObject("Sword", knight);
  sword->transform().setLocalPosition({0.55f, -0.2f, -0.15f});
  sword->transform().setLocalRotation(eulerToQuat({0, 0, -20}));
  addMesh(sword, loadMeshOrFallback(contentPath("render/meshes/sword.json")), litMaterial("steel", glm::vec4(1)));

  // A few stones around the camp.
  auto stone = std::make_shared<Mesh>(primitives::sphere(0.5f, 12, 8));
  auto stoneMat = litMaterial("stone", {0.5f, 0.5f, 0.52f, 1});
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i) * 1.047f;
    GameObject* s = world.createObject("Stone", nullptr);
    s->transform().setPosition(kFirePosition + glm::vec3(std::cos(a) * 0.6f, 0, std::sin(a) * 0.6f));
    s->transform().setLocalScale({0.35f, 0.25f, 0.35f});
    addMesh(s, stone, stoneMat);
  }

  // The camp fire: flames with a smoke child system, and a warm point light.
  GameObject* fire = world.createObject("Campfire");
  fire->transform().setPosition(kFirePosition);
  fire->transform().setRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));  // emit upward
  addFireSystem(fire, "Particles/Additive", {0.5f, 0.5f, 0.5f, 0.5f});
  GameObject* smoke = world.createObject("Smoke", fire);
  smoke->transform().setLocalPosition({0, 0, 0.8f});
  ParticleSystem* smokePs = addFireSystem(smoke, "Particles/Alpha Blended", {0.25f, 0.25f, 0.25f, 0.35f});
  smokePs->main.startColor = {0.6f, 0.6f, 0.6f, 1};
  smokePs->main.startLifetime = {1.5f, 2.5f};
  smokePs->main.startSize = {0.5f, 0.9f};
  smokePs->emission.rateOverTime = 12;
  smokePs->colorOverLifetime.color = Gradient::twoColors({1, 1, 1, 0.8f}, {1, 1, 1, 0});
  smokePs->sizeOverLifetime.size = Curve::linear(0, 0.6f, 1, 1.6f);
  GameObject* fireLight = world.createObject("Fire light", nullptr);
  fireLight->transform().setPosition(kFirePosition + glm::vec3(0, 0.6f, 0));
  auto* fl = fireLight->addComponent<Light>();
  fl->type = LightType::Point;
  fl->color = kFireColor;
  fl->intensity = 1.6f;
  fl->range = 6;

  // The player camera.
  GameObject* camGo = world.createObject("Player Camera");
  camGo->tag = "MainCamera";
  camGo->transform().setPosition(kCameraPosition);
  camGo->transform().setRotation(lookRotation(kCameraTarget - kCameraPosition));
  auto* cam = camGo->addComponent<Camera>();
  cam->fieldOfView = kCameraFieldOfView;
  cam->clearColor = kSkyColor;
  camGo->addComponent<NotifyCore_PlayerCameraWillRender>();
}

void installDebugDrawing(World& world, SceneRenderer& renderer) {
  world.addHook(FramePhase::Late, [&renderer](World& w) {
    DebugDraw& dd = renderer.debug();
    if (w.input().keyDown("f3")) dd.enabled = !dd.enabled;
    if (!dd.enabled) return;
    for (MeshRenderer* r : w.findAll<MeshRenderer>()) {
      if (!r->mesh) continue;
      Bounds3 b = r->mesh->bounds();
      const Transform& t = r->transform();
      dd.wireBox(t.transformPoint(b.center()), b.size() * 0.5f * t.lossyScale(), t.rotation(), {0.2f, 1, 0.3f, 0.9f});
    }
    for (Light* l : w.findAll<Light>())
      if (l->type != LightType::Directional) dd.wireSphere(l->transform().position(), l->range, {1, 0.9f, 0.2f, 0.6f});
  });
}

}  // namespace hw::demo
