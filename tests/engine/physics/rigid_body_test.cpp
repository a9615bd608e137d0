#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/core/sequence.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "test_scene.h"

namespace engine::physics {
namespace {

using testing::ObstacleCourse;

TEST(RigidBody, ADynamicBodyFallsOntoTheTerrainAndComesToRest) {
  ObstacleCourse s;
  GameObject* ball = s.world.createObject("Ball");
  ball->transform().setPosition({-10, 5, -20});
  auto* body = ball->addComponent<RigidBody>();
  body->isKinematic = false;
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  FixedStepDriver driver(s.world);
  driver.runFor(0.5);
  EXPECT_LT(ball->transform().position().y, 4.0f) << "falling";
  EXPECT_LT(body->velocity().y, -1.0f);
  driver.runFor(4.0);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f) << "resting on flat ground";
  EXPECT_NEAR(ball->transform().position().x, -10.0f, 0.05f);
}

TEST(RigidBody, AKinematicBodyStaysWhereItsObjectIs) {
  ObstacleCourse s;
  GameObject* g = s.world.createObject("Kinematic");
  g->transform().setPosition({-10, 5, -20});
  g->addComponent<RigidBody>();
  g->addComponent<SphereCollider>();
  FixedStepDriver(s.world).runFor(1.0);
  EXPECT_EQ(g->transform().position(), glm::vec3(-10, 5, -20));
}

// A dynamic body without gravity keeps its height and its speed; one with gravity falls.
TEST(RigidBody, ADynamicBodyFallsOnlyWhenItUsesGravity) {
  for (bool gravity : {false, true}) {
    SCOPED_TRACE(gravity ? "with gravity" : "without gravity");
    ObstacleCourse s;
    GameObject* ball = s.world.createObject("Ball");
    ball->transform().setPosition({-10, 5, -20});
    auto* body = ball->addComponent<RigidBody>();
    body->isKinematic = false;
    body->useGravity = gravity;
    body->setVelocity({1, 0, 0});
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    FixedStepDriver(s.world).runFor(0.5);
    const glm::vec3 p = ball->transform().position();
    if (gravity) {
      EXPECT_LT(p.y, 4.0f);
    } else {
      EXPECT_NEAR(p.y, 5.0f, 1e-4f);
      EXPECT_NEAR(p.x, -9.5f, 0.05f);
    }
  }
}

// A body replaced on the collider's object (destroyed, a new one added) is the one the collider
// follows from the next step on, with the new body's settings, whatever the old one was.
TEST(RigidBody, ABodyReplacedOnItsObjectTakesOverWithItsOwnSettings) {
  struct Case {
    const char* name;
    bool oldKinematic;
  };
  for (const Case& c : {Case{"from a dynamic body", false}, Case{"from a kinematic body", true}}) {
    SCOPED_TRACE(c.name);
    ObstacleCourse s;
    GameObject* ball = s.world.createObject("Ball");
    ball->transform().setPosition({-10, 5, -20});
    ball->addComponent<RigidBody>()->isKinematic = c.oldKinematic;
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    FixedStepDriver driver(s.world);
    driver.runFor(0.2);
    s.world.destroy(ball->getComponent<RigidBody>());
    driver.runFrame();  // the old body is gone at the end of this frame
    auto* floating = ball->addComponent<RigidBody>();
    floating->isKinematic = false;
    floating->useGravity = false;
    floating->setVelocity({1, 0, 0});
    const glm::vec3 start = ball->transform().position();
    driver.runFor(1.0);
    const glm::vec3 end = ball->transform().position();
    EXPECT_NEAR(end.y, start.y, 1e-4f) << "no gravity on the new body";
    EXPECT_NEAR(end.x - start.x, 1.0f, 0.1f) << "moving with the new body's velocity";
  }
}

TEST(RigidBody, SettingThePositionMovesTheBodyAtOnce) {
  ObstacleCourse s;
  GameObject* g = s.world.createObject("Mover");
  g->setLayer(Layers::project().nameToLayer("Monster"));
  auto* body = g->addComponent<RigidBody>();
  g->addComponent<SphereCollider>();
  body->setPosition({5, 10, 5});
  EXPECT_EQ(g->transform().position(), glm::vec3(5, 10, 5));
  auto hit = s.physics.raycast({5, 20, 5}, {0, -1, 0}, 30, testing::layerBit("Monster"));
  ASSERT_TRUE(hit) << "queries see the new position before any step";
  EXPECT_NEAR(hit->point.y, 10.5f, 1e-3f);
}

TEST(RigidBody, ASequenceCanWaitForTheNextPhysicsStep) {
  struct Fresh {
    World world;
    PhysicsWorld physics{world};
  } s;  // no frame has run yet
  GameObject* g = s.world.createObject("Waiter");
  auto* host = g->addComponent<BoxCollider>();
  uint64_t seen = 0;
  host->startSequence([](PhysicsWorld& p, uint64_t& out) -> Sequence {
    co_await p.waitForNextStep();
    out = p.stepCount();
  }(s.physics, seen));
  FixedStepDriver driver(s.world);
  driver.runFrame();
  EXPECT_EQ(seen, 0u) << "the first frame (1/60 s) runs no 1/50 s step";
  driver.runFrames(2);
  EXPECT_EQ(seen, 1u);
}

TEST(RigidBody, AKinematicBodyWalkingIntoADynamicBoxCarriesItAlong) {
  // The box gets the walker's speed from the contact (a kinematic body has the velocity of its
  // moves), not only a shove out of the overlap.
  ObstacleCourse s;
  GameObject* box = s.world.createObject("Box");
  box->transform().setPosition({-10, 0.5f, -20});
  auto* boxBody = box->addComponent<RigidBody>();
  boxBody->isKinematic = false;
  boxBody->mass = 1;
  box->addComponent<BoxCollider>()->size = glm::vec3(1);
  GameObject* walker = s.world.createObject("Walker");
  walker->transform().setPosition({-12, 1, -20});
  walker->addComponent<RigidBody>();
  auto* capsule = walker->addComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 2;
  FixedStepDriver driver(s.world);
  driver.runFor(0.5);  // the box settles
  const float speed = 3;
  for (int frame = 0; frame < 60; ++frame) {
    walker->transform().setPosition(walker->transform().position() + glm::vec3(speed / 60.0f, 0, 0));
    driver.runFrame();
  }
  EXPECT_GT(boxBody->velocity().x, speed / 2) << "carried at about the walker's speed";
  EXPECT_GT(box->transform().position().x, -10.0f + 1.0f);
  EXPECT_GT(box->transform().position().x, walker->transform().position().x) << "ahead of the walker";
}

// A dynamic box riding a kinematic platform high above the course. The platform hands on the
// velocity of its moves through the contact's friction, so the box's speed shows the platform's.
struct Platform {
  ObstacleCourse s;
  GameObject* deck = nullptr;
  GameObject* box = nullptr;
  RigidBody* boxBody = nullptr;
  RigidBody* deckBody = nullptr;
  FixedStepDriver driver{s.world};
  Platform() {
    deck = s.world.createObject("Deck");
    deck->transform().setPosition({-10, 20, -20});
    deckBody = deck->addComponent<RigidBody>();
    deck->addComponent<BoxCollider>()->size = glm::vec3(6, 0.5f, 6);
    box = s.world.createObject("Rider");
    box->transform().setPosition({-10, 20.75f, -20});
    boxBody = box->addComponent<RigidBody>();
    boxBody->isKinematic = false;
    box->addComponent<BoxCollider>()->size = glm::vec3(1);
    driver.runFor(0.5);  // the box settles on the deck
  }
  void slide(float speed, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      deck->transform().setPosition(deck->transform().position() + glm::vec3(speed / 60.0f, 0, 0));
      driver.runFrame();
    }
  }
};

TEST(RigidBody, ABoxOnAKinematicPlatformRidesAlongAndStopsWithIt) {
  Platform p;
  p.slide(2, 90);
  EXPECT_GT(p.boxBody->velocity().x, 1.0f) << "carried at about the platform's speed";
  const float riding = p.box->transform().position().x - p.deck->transform().position().x;
  EXPECT_LT(std::abs(riding), 2.5f) << "still on the deck";
  // Once the platform stands still, its velocity is zero again: the box stops on it.
  p.driver.runFor(1.0);
  EXPECT_LT(std::abs(p.boxBody->velocity().x), 0.05f);
  const float at = p.box->transform().position().x;
  p.driver.runFor(1.0);
  EXPECT_NEAR(p.box->transform().position().x, at, 0.01f) << "no push from a platform that stopped";
}

TEST(RigidBody, APlatformTeleportedOrSyncedForQueriesGivesNoSpeedOfItsOwn) {
  // Moves that are not walks: a teleport (RigidBody::setPosition) gives the body no velocity,
  // and a move seen first by a sync for queries counts at the next step like any other move.
  Platform p;
  p.deckBody->setPosition(p.deck->transform().position() + glm::vec3(0.5f, 0, 0));
  p.box->transform().setPosition(p.box->transform().position() + glm::vec3(0.5f, 0, 0));
  p.boxBody->setPosition(p.box->transform().position());
  p.driver.runFor(0.5);
  EXPECT_LT(std::abs(p.boxBody->velocity().x), 0.05f) << "a teleport is no walk";
  for (int frame = 0; frame < 90; ++frame) {
    p.deck->transform().setPosition(p.deck->transform().position() + glm::vec3(2 / 60.0f, 0, 0));
    p.s.physics.syncTransforms();
    p.driver.runFrame();
  }
  EXPECT_GT(p.boxBody->velocity().x, 1.0f) << "moves synced early still move the box";
  p.driver.runFor(1.0);
  EXPECT_LT(std::abs(p.boxBody->velocity().x), 0.05f);
}

// A kinematic walker that walks, turns a little on the spot of a few steps and walks on, then
// meets a dynamic box put right at its front, which it pushes. The velocities the walker's moves
// give it (and so the push) are the same whether or not another dynamic body, far away, is in the
// world all along: a world with none computes them the short way while the walker only walks,
// or not at all until a dynamic body is there. The box may be built by the step's own sync or
// by a sync for queries before it.
struct WalkerOptions {
  bool boxSyncedFirst = false;   // a sync for queries builds the box before the step does
  bool boxTurnsDynamic = false;  // the box is a kinematic body that turns dynamic (the step's sync rebuilds it)
  bool stands = false;           // after the turn the walker walks on a little, then stands still before the box and beside it
  bool farGoes = false;          // the far body goes once the turn is over
};
struct TurningWalker {
  using Options = WalkerOptions;
  World world;
  PhysicsWorld physics{world};
  GameObject* walker = nullptr;
  GameObject* box = nullptr;
  TurningWalker(bool farBody, int walkAfterTurn, Options o = {}) {
    registerPhysicsTypes();
    GameObject* far = nullptr;
    if (farBody) {
      far = world.createObject("Far");
      far->transform().setPosition({500, 0, 500});
      auto* body = far->addComponent<RigidBody>();
      body->isKinematic = false;
      body->useGravity = false;
      far->addComponent<SphereCollider>();
    }
    walker = world.createObject("Walker");
    walker->transform().setPosition({0, 1, 0});
    walker->addComponent<RigidBody>();
    walker->addComponent<CapsuleCollider>()->radius = 0.5f;
    const float dt = physics.fixedStep();
    auto walk = [&](int steps, float degreesPerStep, float metresPerStep = 0.05f) {
      for (int i = 0; i < steps; ++i) {
        Transform& t = walker->transform();
        t.setRotation(glm::angleAxis(glm::radians(degreesPerStep), glm::vec3(0, 1, 0)) * t.rotation());
        t.setPosition(t.position() + t.forward() * metresPerStep);
        physics.step(dt);
      }
    };
    walk(6, 0);
    walk(3, 12);
    walk(walkAfterTurn, 0);
    if (o.farGoes && far) far->setActive(false);
    if (o.stands) {
      walk(3, 0);
      walk(4, 0, 0);
    }
    // The box at the walker's front, just touching it.
    box = world.createObject("Box");
    box->transform().setPosition(walker->transform().position() + walker->transform().forward() * 0.99f);
    box->transform().setRotation(walker->transform().rotation());
    auto* boxBody = box->addComponent<RigidBody>();
    boxBody->isKinematic = o.boxTurnsDynamic;
    boxBody->useGravity = false;
    box->addComponent<BoxCollider>()->size = glm::vec3(1);
    if (o.boxSyncedFirst) physics.syncTransforms();
    if (o.boxTurnsDynamic) {
      physics.step(dt);  // built kinematic
      boxBody->isKinematic = false;
    }
    if (o.stands) walk(3, 0, 0);
    walk(20, 0);
  }
};

TEST(RigidBody, AWalkersPushIsTheSameWithOrWithoutADynamicBodyElsewhere) {
  using O = TurningWalker::Options;
  // The world with a far body all along against one with none, or one whose far body goes (its
  // walker's velocities are then computed for a while, then owed while it walks on and stands).
  struct Case {
    int walkAfterTurn;
    O options;
    bool farAtFirst;
  };
  for (const Case& c : {Case{0, {}, false}, Case{1, {}, false}, Case{2, {}, false}, Case{5, {}, false},
                        Case{0, O{true, false, false, false}, false}, Case{5, O{true, false, false, false}, false},
                        Case{2, O{false, true, false, false}, false}, Case{2, O{false, false, true, false}, false},
                        Case{2, O{false, false, true, true}, true}, Case{2, O{false, true, true, true}, true}}) {
    SCOPED_TRACE(::testing::Message() << "walk after the turn " << c.walkAfterTurn << ", synced first "
                                    << c.options.boxSyncedFirst << ", box turns dynamic " << c.options.boxTurnsDynamic
                                    << ", stands " << c.options.stands << ", far body at first and goes " << c.farAtFirst);
    O all = c.options;
    all.farGoes = false;
    TurningWalker alone(c.farAtFirst, c.walkAfterTurn, c.options), withFar(true, c.walkAfterTurn, all);
    const glm::vec3 start = alone.walker->transform().position();
    const glm::vec3 at = alone.box->transform().position(), atWithFar = withFar.box->transform().position();
    const glm::quat turn = alone.box->transform().rotation(), turnWithFar = withFar.box->transform().rotation();
    const glm::vec3 v = alone.box->getComponent<RigidBody>()->velocity();
    const glm::vec3 vWithFar = withFar.box->getComponent<RigidBody>()->velocity();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(at[k], atWithFar[k]) << "position " << k;
      EXPECT_EQ(v[k], vWithFar[k]) << "velocity " << k;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(turn[k], turnWithFar[k]) << "rotation " << k;
    EXPECT_GT(glm::length(v), 1.0f) << "pushed along";
    EXPECT_GT(glm::dot(at - start, alone.walker->transform().forward()), 0.0f) << "ahead of the walker";
  }
}

}  // namespace
}  // namespace engine::physics
