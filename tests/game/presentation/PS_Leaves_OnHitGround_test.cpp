// Falling leaves: each particle that lands takes a splat from the pool, which goes back after the
// leaf duration; a splat taken back early gets a fresh return of its own. And the editor gizmos
// drawn as debug lines.
#include <gtest/gtest.h>

#include "engine/content/object_tree.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/presentation/BoxGizmoDraw.h"
#include "game/presentation/Draw_spotLightGizmo_inEditor.h"
#include "game/presentation/PS_Leaves_OnHitGround.h"
#include "game/presentation/SphereGizmoDraw.h"
#include "game/presentation/register_presentation.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Leaves : ::testing::Test {
  test::GameWorld gw;
  engine::physics::PhysicsWorld physics{gw.world};
  engine::ParticleSystem* ps = nullptr;
  PS_Leaves_OnHitGround* leaves = nullptr;

  void SetUp() override {
    engine::content::ContentReport report;
    engine::content::Template::remember(engine::content::Template::fromText(
        "test leaf splat", R"({"format": "hearthward.template", "version": 1, "root": {"name": "Splat"}})", report));
    ASSERT_TRUE(report.ok());
    engine::GameObject* ground = gw.world.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<engine::physics::BoxCollider>()->size = {20, 1, 20};

    engine::GameObject* go = gw.world.createObject("Leaves", nullptr, false);
    go->transform().setPosition({0, 1, 0});
    ps = go->addComponent<engine::ParticleSystem>();
    ps->randomSeed = 9;
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0;
    ps->main.startLifetime = 30;
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->shape.shape = engine::ParticleShape::Point;
    ps->emission.rateOverTime = 0;
    ps->collision.enabled = true;
    ps->collision.lifetimeLoss = 1;
    ps->collision.sendCollisionMessages = true;
    leaves = go->addComponent<PS_Leaves_OnHitGround>();
    leaves->_goCacheSize = 3;
    leaves->_prefab = engine::AssetRef<engine::content::Template>("test leaf splat");
    leaves->_leafDuration = 1;
    go->setActive(true);
    gw.run(2);  // the pool fills in its first update
    ps->play();
  }
  int activeSplats() const {
    int n = 0;
    for (const auto& h : leaves->activeCopies())
      if (h && h->activeSelf()) ++n;
    return n;
  }
};

TEST_F(Leaves, EachLandedLeafShowsASplatUntilTheLeafDurationHasPassed) {
  ps->emit(2);
  gw.run(30);  // 1 m of fall takes about 0.45 s
  ASSERT_EQ(activeSplats(), 2);
  EXPECT_EQ(leaves->_leaf_to_routine.size(), 2u);
  EXPECT_EQ(leaves->_collisionEvents.size(), 2u) << "both hits came in one step";
  gw.run(50);  // still within one second of the landing
  EXPECT_EQ(activeSplats(), 2);
  gw.run(20);
  EXPECT_EQ(activeSplats(), 0);
  EXPECT_TRUE(leaves->_leaf_to_routine.empty());
  EXPECT_EQ(leaves->cachedCount(), 3u) << "every copy is back in the pool";
}

TEST_F(Leaves, ASplatTakenBackEarlyGetsAFreshReturnOfItsOwn) {
  ps->emit(2);
  gw.run(30);
  ASSERT_EQ(activeSplats(), 2);
  gw.run(30);  // half a second later three more land: the pool of three hands out its oldest again
  ps->emit(3);
  gw.run(30);
  EXPECT_EQ(activeSplats(), 3);
  EXPECT_EQ(leaves->_leaf_to_routine.size(), 3u) << "one pending return per copy, never two";
  gw.run(30);  // the first landing's returns would have fired by now; they were ended
  EXPECT_EQ(activeSplats(), 3);
  gw.run(40);
  EXPECT_EQ(activeSplats(), 0);
  EXPECT_TRUE(leaves->_leaf_to_routine.empty());
}

TEST(Gizmos, ShownMarkersDrawTheirShapesAndHiddenOnesNothing) {
  test::GameWorld gw;
  engine::DebugDraw draw;
  draw.enabled = true;  // debug drawing on, as F3 or --debug-draw switch it
  engine::GameObject* box = gw.world.createObject("Box");
  auto* b = box->addComponent<BoxGizmoDraw>();
  engine::GameObject* spot = gw.world.createObject("Spot");
  auto* light = spot->addComponent<engine::Light>();
  light->type = engine::LightType::Spot;
  light->range = 4;
  light->spotAngle = 90;
  light->color = {1, 0, 0, 1};
  auto* g = spot->addComponent<Draw_spotLightGizmo_inEditor>();
  g->_gizmoTranspar = 0.5f;

  b->OnDrawDebugGizmos(draw);
  EXPECT_EQ(draw.lines().size(), 12u) << "a box outline";
  for (const auto& l : draw.lines()) EXPECT_EQ(l.color, b->_col);

  draw.clear();
  g->OnDrawDebugGizmos(draw);
  ASSERT_FALSE(draw.lines().empty());
  // The rim lies at the range along the object's forward axis, range x tan(45 deg) = 4 out.
  for (const auto& l : draw.lines()) {
    EXPECT_NEAR(l.b.z, 4, 1e-4);
    EXPECT_NEAR(glm::length(glm::vec2(l.b.x, l.b.y)), 4, 1e-4);
    EXPECT_EQ(l.color, glm::vec4(1, 0, 0, 0.5f));
  }

  draw.clear();
  b->_showGizmo = false;
  b->OnDrawDebugGizmos(draw);
  EXPECT_TRUE(draw.lines().empty());
}

}  // namespace
}  // namespace hw
