/*
 * Checks how camera and sky settings stored at the corners of a tetrahedral mesh are blended for a
 * point inside it, and how the components that apply them behave over frames. The fixture builds a
 * mesh simple enough for the weights to be read straight off the sample point, so the expected
 * values can be worked out by hand. The last two tests stand apart from it: one covers a
 * reflection probe switched by distance, the other a probe list kept in step with its mesh.
 */
#include "game/presentation/CameraProbes.h"
#include "game/presentation/CameraProbesSampler.h"
#include "game/presentation/ReflectProbe_byCameraDist.h"
#include "game/presentation/SkyboxColorProbes_Sampler.h"
#include "game/presentation/Skybox_ColorProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

// One tetrahedron over (1,0,0), (0,1,0), (0,0,1) and the origin: the weights of x, y and z are the
// point's coordinates, w takes the rest.
struct ProbesTest : ::testing::Test {
  // The world comes first because the initialisers of mesh and pivot below create their objects in
  // it, and members are initialised in order of declaration.
  test::GameWorld w;
  DelaunayMesh* mesh = w.world.createObject("mesh")->addComponent<DelaunayMesh>();
  CameraProbes* cams = nullptr;
  Skybox_ColorProbes* sky = nullptr;
  engine::GameObject* pivot = w.world.createObject("pivot");
  ProbesTest() {
    DelaunayMeshTetra t;
    t._x_ix = 0, t._y_ix = 1, t._z_ix = 2, t._w_ix = 3;
    // With the w corner at the origin, the edges from it to the other three corners are the unit
    // axes. The matrix they form is the identity, and so is its inverse.
    t._invMtx = Matrix3x3::identity();
    EXPECT_TRUE(mesh->setMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, {t}, 0, true));
    cams = mesh->gameObject().addComponent<CameraProbes>();
    cams->_DM = mesh;
    // One far distance per corner in the order x, y, z, w. They go into the probe list in vertex
    // order, since a probe belongs to the vertex with the same index.
    const float far[4] = {50, 100, 100, 200};
    const glm::vec3 dirs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (int i = 0; i < 4; ++i) cams->_probes.push_back({engine::lookRotation(dirs[i]), far[i]});
    sky = mesh->gameObject().addComponent<Skybox_ColorProbes>();
    sky->_DM = mesh;
    sky->_probes = {{{1, 0, 0, 1}}, {{0, 1, 0, 1}}, {{0, 0, 1, 1}}, {{1, 1, 1, 0}}};
  }
};

TEST_F(ProbesTest, EqualWeightsBlendTheFarPlanes) {
  int32_t tet = 0;
  ASSERT_TRUE(cams->UpdateCamera({0.25f, 0.25f, 0.25f}, w.camera, &pivot->transform(), tet));
  // The three coordinates take 0.75, which leaves 0.25 for w: (50 + 100 + 100 + 200) / 4 = 112.5.
  EXPECT_FLOAT_EQ(w.camera->farClip, 112.5f);
}

TEST_F(ProbesTest, FarPlaneNeverFallsBelowPointThreeOrTheNearPlane) {
  const CameraProbe zero{glm::quat(1, 0, 0, 0), 0};
  const CameraProbe* probes[4] = {&zero, &zero, &zero, &zero};
  // The probes blend to 0, so only the lower limits are left: 0.3 with the near plane at 0.1, but
  // 0.01 beyond the near plane once that lies at 0.5.
  EXPECT_FLOAT_EQ(CameraProbes::blendedFarPlane(probes, glm::vec4(0.25f), 0.1f), 0.3f);
  EXPECT_FLOAT_EQ(CameraProbes::blendedFarPlane(probes, glm::vec4(0.25f), 0.5f), 0.51f);
}

TEST_F(ProbesTest, AVertexGivesItsProbeExactly) {
  int32_t tet = 0;
  ASSERT_TRUE(cams->UpdateCamera({1, 0, 0}, w.camera, &pivot->transform(), tet));
  // At (1, 0, 0) the first corner has weight 1 and the others 0, so its far plane of 50 and its
  // view along +x come through unmixed.
  EXPECT_FLOAT_EQ(w.camera->farClip, 50);
  EXPECT_NEAR(pivot->transform().forward().x, 1, 1e-5f);
  ASSERT_TRUE(sky->UpdateSkybox({0, 0, 1}, tet));
  EXPECT_EQ(sky->lastTint(), glm::vec4(0, 0, 1, 1));
}

TEST_F(ProbesTest, SkyTintBlendsAllFourChannels) {
  int32_t tet = 0;
  ASSERT_TRUE(sky->UpdateSkybox({0.5f, 0.25f, 0}, tet));  // weights 0.5, 0.25, 0, 0.25
  const glm::vec4 t = sky->lastTint();
  // Red is 0.5 from the first probe plus 0.25 from the fourth, green 0.25 + 0.25, and blue 0.25
  // from the fourth alone. Alpha is 0.5 + 0.25, as the fourth probe's alpha is 0.
  EXPECT_FLOAT_EQ(t.r, 0.75f);
  EXPECT_FLOAT_EQ(t.g, 0.5f);
  EXPECT_FLOAT_EQ(t.b, 0.25f);
  EXPECT_FLOAT_EQ(t.a, 0.75f);
}

TEST_F(ProbesTest, AWalkThatGivesUpKeepsTheLastValues) {
  int32_t tet = 0;
  ASSERT_TRUE(cams->UpdateCamera({0.25f, 0.25f, 0.25f}, w.camera, &pivot->transform(), tet));
  ASSERT_TRUE(sky->UpdateSkybox({0, 0, 1}, tet));
  const glm::quat rot = pivot->transform().rotation();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so no tetrahedron can be found to hold this point. The call
  // must report that and leave its targets alone, as blending with zero weights would pull the far
  // plane down to its 0.3 limit.
  EXPECT_FALSE(cams->UpdateCamera({nan, 0, 0}, w.camera, &pivot->transform(), tet));
  EXPECT_FALSE(sky->UpdateSkybox({nan, 0, 0}, tet));
  EXPECT_FLOAT_EQ(w.camera->farClip, 112.5f) << "not 0.3";
  EXPECT_EQ(pivot->transform().rotation(), rot);
  EXPECT_EQ(sky->lastTint(), glm::vec4(0, 0, 1, 1)) << "not transparent black";
}

TEST_F(ProbesTest, TheSkySamplerTintsTheSkyMaterialEveryFrame) {
  engine::GameObject* dome = w.world.createObject("dome");
  auto* r = dome->addComponent<engine::MeshRenderer>();
  r->setSharedMaterial(std::make_shared<engine::Material>("Hearthward/Unlit"));
  sky->_skyboxRenderer = r;
  engine::GameObject* point = w.world.createObject("sample");
  // This is the mesh's second corner, so the sky should take on that probe's pure green.
  point->transform().setPosition({0, 1, 0});
  auto* sampler = w.world.createObject("sampler")->addComponent<SkyboxColorProbes_Sampler>();
  sampler->_samplingTransform = point;
  w.run(3);
  EXPECT_EQ(r->material()->getColor(engine::properties::Tint), glm::vec4(0, 1, 0, 1));
}

TEST_F(ProbesTest, TheArmEasesOutSlowlyAndInQuickly) {
  engine::GameObject* arm = w.world.createObject("arm", pivot);
  auto* sampler = w.world.createObject("sampler")->addComponent<CameraProbesSampler>();
  sampler->_moveMe = arm;
  sampler->_rotateMe = pivot;
  w.run(3);
  const float dt = 1.0f / 60;
  // The arm extends backwards along its parent's local z, so its length is the negated coordinate.
  const float c0 = -arm->transform().localPosition().z;
  EXPECT_GT(c0, 0) << "the late step runs";
  w.run(1);  // no physics, nothing in the way: the wanted length is the default
  // Easing out closes 0.8 / 60, about 1.3 %, of the remaining gap each frame. From a length of 5
  // one frame would give about 5.09.
  EXPECT_NEAR(-arm->transform().localPosition().z, c0 + (11.5f - c0) * dt * 0.8f, 1e-4f);
  arm->transform().setLocalPosition({0, 0, -11.5f});
  sampler->_wantedDistFromPlayer = 4;
  // Called directly so that exactly one easing step is measured. Pulling in closes 5 / 60 of the
  // gap of 7.5, which is 0.625, and leaves 10.875.
  sampler->lerp_to_wantedDist();
  EXPECT_NEAR(-arm->transform().localPosition().z, 11.5f - 7.5f * dt * 5, 1e-4f);
}

TEST(ReflectProbeSwitch, OnBelowTheThresholdOffAboveItUnchangedAtIt) {
  test::GameWorld w;
  auto* probe = w.world.createObject("probe")->addComponent<ReflectionProbe>();
  auto* sw = probe->gameObject().addComponent<ReflectProbe_byCameraDist>();
  sw->_probe = probe;
  probe->setEnabled(false);
  sw->ApplyDistance(49.9f);
  EXPECT_TRUE(probe->enabled());
  // Exactly 50 keeps whatever state came before, so it is tried once after on and once after off.
  sw->ApplyDistance(50);
  EXPECT_TRUE(probe->enabled());
  sw->ApplyDistance(50.1f);
  EXPECT_FALSE(probe->enabled());
  sw->ApplyDistance(50);
  EXPECT_FALSE(probe->enabled());
}

TEST(ProbeLists, StayParallelToTheMeshThroughTheEditorEvents) {
  engine::World world;
  auto* cams = world.createObject("p")->addComponent<CameraProbes>();
  cams->OnDelaunayVertAdded();
  cams->OnDelaunayVertAdded();
  // Marks the first entry, so that the 100 found at the end shows that this one was removed and
  // the untouched second one stayed.
  cams->_probes[0]._cullDistance = 7;
  cams->OnDelaunayVertRemoved(0);
  cams->OnDelaunayVertRemoved(5);  // outside: nothing
  ASSERT_EQ(cams->_probes.size(), 1u);
  EXPECT_FLOAT_EQ(cams->_probes[0]._cullDistance, 100);
}

}  // namespace
}  // namespace hw
