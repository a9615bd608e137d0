// The scene side of a render: what each camera pass holds, with a device that only counts.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"

namespace engine {
namespace {

// World is declared before the renderer and the driver because both are built on it, and members
// are destroyed in reverse order, so it outlives them. The renderer exists before any object does,
// so in these tests things join it as they are created or enabled. A scene renderer built over an
// already filled world is tested apart from this fixture.
struct Scene : ::testing::Test {
  World world;
  NullRenderDevice device;
  SceneRenderer renderer{world, device};
  FixedStepDriver driver{world};
  Camera* camera = nullptr;
  std::shared_ptr<Mesh> box = std::make_shared<Mesh>(primitives::box());
  std::shared_ptr<Material> opaque = std::make_shared<Material>("Hearthward/Lit");
  std::shared_ptr<Material> fade = std::make_shared<Material>("Hearthward/Transparent");

  void SetUp() override {
    // The tag is what mainCamera() goes by. At z = -10 the camera has the boxes placed at z = 0
    // and beyond in front of it, so a larger z means farther away.
    GameObject* cam = world.createObject("cam");
    cam->tag = "MainCamera";
    camera = cam->addComponent<Camera>();
    cam->transform().setPosition({0, 0, -10});
  }
  // All boxes share one mesh, so passes differ only by position, layer and material. The returned
  // renderer lets a test switch the component itself, or its object through gameObject().
  MeshRenderer* boxAt(glm::vec3 p, std::shared_ptr<Material> m, int layer = 0) {
    GameObject* go = world.createObject("box");
    go->setLayer(layer);
    go->transform().setPosition(p);
    auto* r = go->addComponent<MeshRenderer>();
    r->mesh = box;
    r->setSharedMaterial(std::move(m));
    return r;
  }
  // Builds a new pass on each call without running a frame, so two calls in one test show what
  // changed between them.
  CameraPass pass() {
    CameraPass p;
    renderer.buildPass(*camera, p);
    return p;
  }
};

// Of four boxes, the disabled one and the one on an inactive object stay out, which leaves 2.
// Masking out layer 8 then takes one more away.
TEST_F(Scene, CullingMaskDisabledRenderersAndInactiveObjectsKeepThingsOut) {
  boxAt({0, 0, 0}, opaque, 0);
  boxAt({1, 0, 0}, opaque, 8);
  MeshRenderer* off = boxAt({2, 0, 0}, opaque);
  off->setEnabled(false);
  MeshRenderer* hidden = boxAt({3, 0, 0}, opaque);
  hidden->gameObject().setActive(false);
  EXPECT_EQ(pass().opaque.size(), 2u);
  // Bit n of the mask stands for layer n, so this keeps every layer except 8.
  camera->cullingMask = ~(1u << 8);
  EXPECT_EQ(pass().opaque.size(), 1u);
}

TEST_F(Scene, TransparentItemsComeFarToNearAfterTheOpaqueOnes) {
  // The nearer box is created first, so plain creation order would give the wrong answer here.
  boxAt({0, 0, 5}, fade);
  boxAt({0, 0, 20}, fade);
  boxAt({0, 0, 0}, opaque);
  CameraPass p = pass();
  ASSERT_EQ(p.transparent.size(), 2u);
  EXPECT_GT(p.transparent[0].distance, p.transparent[1].distance);
  EXPECT_EQ(p.opaque.size(), 1u);
}

TEST_F(Scene, OpaqueItemsComeNearToFarWithTiesInCreationOrder) {
  // The farthest box is created first and the middle one last, so the expected order differs from
  // the order of creation except between the two boxes at the same place.
  MeshRenderer* far = boxAt({0, 0, 20}, opaque);
  MeshRenderer* nearFirst = boxAt({0, 0, 0}, opaque);
  MeshRenderer* nearSecond = boxAt({0, 0, 0}, opaque);
  MeshRenderer* mid = boxAt({0, 0, 5}, opaque);
  // Leaving and joining again reorders the renderer list; the pass order must not follow it.
  nearFirst->setEnabled(false);
  nearFirst->setEnabled(true);
  CameraPass p = pass();
  ASSERT_EQ(p.opaque.size(), 4u);
  // The bits of order above the lowest 16 hold the index of the renderer's id, so the shift tells
  // which box an item came from. The two nearest items are equally far away, and only this number
  // decides between them.
  EXPECT_EQ(p.opaque[0].order >> 16, nearFirst->id().index);
  EXPECT_EQ(p.opaque[1].order >> 16, nearSecond->id().index);
  EXPECT_EQ(p.opaque[2].order >> 16, mid->id().index);
  EXPECT_EQ(p.opaque[3].order >> 16, far->id().index);
}

// The counts follow joining and leaving at once, with no frame run in between. Three renderers
// fall to one (c) when a and b leave, and then come to two when a and b return and c is destroyed.
TEST_F(Scene, RenderersAndLightsJoinWhenEnabledAndLeaveWhenDisabledOrDestroyed) {
  MeshRenderer* a = boxAt({0, 0, 0}, opaque);
  MeshRenderer* b = boxAt({1, 0, 0}, opaque);
  MeshRenderer* c = boxAt({2, 0, 0}, opaque);
  Light* light = world.createObject("light")->addComponent<Light>();
  EXPECT_EQ(renderer.rendererCount(), 3u);
  EXPECT_EQ(renderer.lightCount(), 1u);
  a->setEnabled(false);              // leaves from the front: the last one takes its place
  b->gameObject().setActive(false);  // an inactive object's renderer leaves too
  EXPECT_EQ(renderer.rendererCount(), 1u);
  EXPECT_EQ(pass().opaque.size(), 1u);
  a->setEnabled(true);
  b->gameObject().setActive(true);
  // Destroys the object during the call, so c must not be used after this line.
  world.destroyImmediate(&c->gameObject());
  light->setEnabled(false);
  EXPECT_EQ(renderer.rendererCount(), 2u);
  EXPECT_EQ(renderer.lightCount(), 0u);
  CameraPass p = pass();
  EXPECT_EQ(p.opaque.size(), 2u);
  EXPECT_EQ(p.pointLights.size(), 0u);
  // Joining twice (enabled again while already listed) keeps one entry.
  a->setEnabled(true);
  EXPECT_EQ(renderer.rendererCount(), 2u);
}

// Does without the fixture because there the renderer is built first. Here the objects have to be
// enabled before any scene renderer exists, so its constructor must find them in the world.
TEST(SceneRendererSetUp, FindsWhatWasEnabledBeforeItAndForgetsItWhenGone) {
  World world;
  NullRenderDevice device;
  GameObject* go = world.createObject("box");
  auto* r = go->addComponent<MeshRenderer>();
  r->mesh = std::make_shared<Mesh>(primitives::box());
  r->setSharedMaterial(std::make_shared<Material>("Hearthward/Lit"));
  go->addComponent<Light>();
  // A renderer that is disabled beforehand must not be picked up, so the count below is 1 and not
  // 2.
  world.createObject("off")->addComponent<MeshRenderer>()->setEnabled(false);
  {
    SceneRenderer first(world, device);
    EXPECT_EQ(first.rendererCount(), 1u);
    EXPECT_EQ(first.lightCount(), 1u);
    EXPECT_EQ(world.service<SceneRenderer>(), &first);
  }
  // The world outlives the first renderer, so it must not go on handing out a pointer to it.
  EXPECT_EQ(world.service<SceneRenderer>(), nullptr);
  r->setEnabled(false);  // no scene renderer: nothing to leave, no crash
  r->setEnabled(true);
  // The box was switched off and on while nobody listened, and the second renderer still finds it
  // once.
  SceneRenderer second(world, device);
  EXPECT_EQ(second.rendererCount(), 1u);
  r->setEnabled(false);
  EXPECT_EQ(second.rendererCount(), 0u);
}

TEST_F(Scene, LightsGiveTheBrightestDirectionalAndTheNearestPointLights) {
  auto light = [&](LightType t, glm::vec3 pos, float intensity) {
    GameObject* go = world.createObject("light");
    go->transform().setPosition(pos);
    auto* l = go->addComponent<Light>();
    l->type = t;
    l->intensity = intensity;
    return l;
  };
  light(LightType::Directional, {}, 0.5f);
  light(LightType::Directional, {}, 1.5f);
  // Ten point lights stand at z = 0, 10, up to 90. Leaving out those at 80 and 90 keeps the eight
  // nearest.
  for (int i = 0; i < 10; ++i) light(LightType::Point, {0, 0, static_cast<float>(i * 10)}, 1);
  light(LightType::Point, {0, 0, 0}, 1)->setEnabled(false);
  CameraPass p = pass();
  ASSERT_TRUE(p.hasDirectional);
  // The colour in the pass already has the intensity worked in, so its red tells the 1.5 light
  // from the 0.5 one.
  EXPECT_FLOAT_EQ(p.directional.color.r, 1.5f);
  ASSERT_EQ(p.pointLights.size(), static_cast<size_t>(kMaxPointLights));
  for (const PassLight& l : p.pointLights) EXPECT_LT(l.position.z, 80);  // the two farthest are left out
}

TEST_F(Scene, EachFrameRendersCamerasInDepthOrderAndCountsDrawCalls) {
  boxAt({0, 0, 0}, opaque);
  boxAt({1, 0, 0}, fade);
  GameObject* overlayCam = world.createObject("overlay");
  Camera* second = overlayCam->addComponent<Camera>();
  // Depth 5 against -1 puts this camera second, so its red clear colour is expected at index 1.
  second->depth = 5;
  second->clearColor = {1, 0, 0, 1};
  camera->depth = -1;
  // Queued before the frame runs and drawn once for the frame, not once per camera.
  renderer.overlay().quad({0, 0, 10, 10}, glm::vec4(1));
  driver.runFrame();
  EXPECT_EQ(device.frames, 1);
  EXPECT_EQ(device.stats().passes, 2);
  ASSERT_EQ(device.clearColors.size(), 2u);
  EXPECT_EQ(device.clearColors[1], glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(device.stats().drawCalls, 2 * 2 + 1);  // two boxes per camera, one overlay batch
  // Two boxes of 12 triangles for each of two cameras make 48. The overlay quad adds a draw call
  // but no triangles to this count.
  EXPECT_EQ(device.stats().triangles, 4 * 12);
  driver.runFrame();
  EXPECT_EQ(device.overlayBatches, 0);  // the 2-D list is cleared once drawn
}

TEST_F(Scene, ParticlesAndLinesBecomeCameraFacingGeometry) {
  GameObject* fx = world.createObject("fx");
  auto* ps = fx->addComponent<ParticleSystem>();
  // Keeps the system from emitting by itself, so the five particles emitted below are the only
  // ones.
  ps->main.playOnAwake = false;
  ps->emit(5);
  auto* pr = fx->addComponent<ParticleSystemRenderer>();
  pr->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
  GameObject* lineGo = world.createObject("line");
  auto* line = lineGo->addComponent<LineRenderer>();
  line->positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  line->setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
  CameraPass p = pass();
  ASSERT_EQ(p.transparent.size(), 2u);
  size_t quads = 0, strips = 0;
  for (const DrawItem& d : p.transparent) {
    EXPECT_TRUE(d.mesh->dynamic);
    EXPECT_TRUE(d.doubleSided);
    // The triangle count tells the two meshes apart: five particles at two triangles each make 10,
    // and a line through three points has two segments, so 4.
    if (d.mesh->triangleCount() == 10) ++quads;
    if (d.mesh->triangleCount() == 4) ++strips;
  }
  EXPECT_EQ(quads, 1u);
  EXPECT_EQ(strips, 1u);
}

TEST_F(Scene, MainCameraIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(mainCamera(world), camera);
  // The object keeps its tag and stays active, so the disabled component alone must rule it out.
  camera->setEnabled(false);
  EXPECT_EQ(mainCamera(world), nullptr);
}

TEST_F(Scene, TrailRecordsItsPathAndForgetsOldPoints) {
  GameObject* go = world.createObject("trail");
  auto* trail = go->addComponent<TrailRenderer>();
  trail->time = 0.5f;
  // Each frame moves the object by 0.2, more than this distance, so every frame adds a point.
  // Without forgetting there would be 60 of them.
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 60; ++i) {
    go->transform().setPosition({i * 0.2f, 0, 0});
    driver.runFrame();
  }
  // Points of the last 0.5 s (30 frames, allowing one at the edge).
  EXPECT_NEAR(static_cast<int>(trail->points().size()), 31, 1);
  // The newest point is the last position set, 59 * 0.2 = 11.8.
  EXPECT_NEAR(trail->points().back().position.x, 59 * 0.2f, 1e-4f);
}

}  // namespace
}  // namespace engine
