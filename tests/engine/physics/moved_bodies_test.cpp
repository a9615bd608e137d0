// A sync visits the colliders whose objects changed (and the few that must be visited each step):
// scripted play gives, step for step and bit for bit, what a sync that checks every collider gives.
// The full check is forced by a layer change on an object without colliders before every frame
// (a layer change makes the next sync check everything).
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_listener.h"

namespace engine::physics {
namespace {

class Log : public Component, public TriggerListener {
 public:
  std::vector<std::string>* out = nullptr;
  void onTriggerEnter(Collider& o) override {
    out->push_back(std::string(gameObject().name()) + " enter " + std::string(o.gameObject().name()));
  }
  void onTriggerExit(Collider& o) override {
    out->push_back(std::string(gameObject().name()) + " exit " + std::string(o.gameObject().name()));
  }
};

template <class V>
std::string bits(const V& v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// A field with a trigger zone, a kinematic walker carrying a child collider, a kinematic platform
// with a dynamic box on it, a dynamic ball, a static post and a kinematic body that gets
// teleported; `script(frame)` moves them. Each frame records the dynamic bodies' poses and
// velocities, the trigger events and where rays find the moving colliders.
struct Play {
  World world;
  PhysicsWorld physics{world};
  FixedStepDriver driver{world};
  std::vector<std::string> events;
  std::vector<std::string> record;
  GameObject* marker = nullptr;  // no collider: its layer flips to force full checks
  GameObject* walker = nullptr;
  GameObject* arm = nullptr;  // the walker's child, with a collider of its own
  GameObject* platform = nullptr;
  GameObject* box = nullptr;
  GameObject* ball = nullptr;
  GameObject* post = nullptr;
  GameObject* hopper = nullptr;
  GameObject* doomed = nullptr;

  GameObject* object(const char* name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject* g = world.createObject(name, parent);
    g->transform().setLocalPosition(at);
    return g;
  }
  Play() {
    marker = object("Marker", {0, 0, 0});
    GameObject* ground = object("Ground", {0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {60, 1, 60};
    GameObject* zone = object("Zone", {6, 1, 0});
    auto* zc = zone->addComponent<BoxCollider>();
    zc->size = {3, 2, 3};
    zc->isTrigger = true;
    zone->addComponent<Log>()->out = &events;
    walker = object("Walker", {0, 1, 0});
    walker->addComponent<RigidBody>();
    walker->addComponent<CapsuleCollider>();
    walker->addComponent<Log>()->out = &events;
    arm = object("Arm", {1, 1.5f, 0}, walker);
    arm->addComponent<SphereCollider>()->radius = 0.3f;
    platform = object("Platform", {-6, 0.25f, 0});
    platform->addComponent<RigidBody>();
    platform->addComponent<BoxCollider>()->size = {3, 0.5f, 3};
    box = object("Box", {-6, 1.0f, 0});
    box->addComponent<RigidBody>()->isKinematic = false;
    box->addComponent<BoxCollider>()->size = {1, 1, 1};
    ball = object("Ball", {3, 4, 3});
    ball->addComponent<RigidBody>()->isKinematic = false;
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    post = object("Post", {3, 1, -3});
    post->addComponent<BoxCollider>()->size = {0.5f, 2, 0.5f};
    hopper = object("Hopper", {-3, 1, 6});
    hopper->addComponent<RigidBody>();
    hopper->addComponent<SphereCollider>()->radius = 0.5f;
    hopper->addComponent<Log>()->out = &events;
    doomed = object("Doomed", {6, 1, 4});
    doomed->addComponent<RigidBody>();
    doomed->addComponent<SphereCollider>()->radius = 0.5f;
    doomed->addComponent<Log>()->out = &events;
  }

  void script(int f) {
    const float t = float(f) / 60.0f;
    // The walker crosses the zone and back, then stops; its arm follows it (moved by its parent only).
    if (f < 95) {
      walker->transform().setLocalPosition({6 * std::sin(2 * t), 1, 0});
      walker->transform().setLocalEulerAngles({0, 40 * t, 0});
    }
    // The platform slides, carrying the box, then stops for good.
    if (f < 90) platform->transform().setLocalPosition({-6 + 0.02f * float(f), 0.25f, 0});
    // The post is moved and put back within one frame, then later moved for real.
    if (f == 20) {
      post->transform().setLocalPosition({3, 1, -2});
      post->transform().setLocalPosition({3, 1, -3});
    }
    if (f == 70) post->transform().setLocalPosition({2, 1, -3});
    // The hopper is teleported into the zone and out again.
    if (f == 40) hopper->getComponent<RigidBody>()->setPosition({6, 1, 0.5f});
    if (f == 60) hopper->getComponent<RigidBody>()->setPosition({-3, 1, 6});
    // A body moved into the zone in the frame it is destroyed.
    if (f == 50) {
      doomed->transform().setLocalPosition({6, 1, 0});
      world.destroy(doomed);
    }
    // The arm's own fields change while nothing above it moves (the walker pauses).
    if (f == 100) arm->getComponent<SphereCollider>()->radius = 0.6f;
    // The platform becomes dynamic while still, then a body is put under the arm's parent chain.
    if (f == 110) platform->getComponent<RigidBody>()->isKinematic = false;
    if (f == 120) arm->addComponent<RigidBody>();
  }

  void frame(int f, bool forceFull) {
    if (forceFull) marker->setLayer(marker->layer() == 0 ? 1 : 0);
    script(f);
    driver.runFrame();
    for (GameObject* g : {box, ball, platform})
      if (auto* b = g->getComponent<RigidBody>())
        record.push_back(std::string(g->name()) + bits(g->transform().position()) + bits(g->transform().rotation()) +
                         bits(b->velocity()));
    physics.syncTransforms();
    const glm::vec3 armAt = arm->transform().position();  // (above the walker's capsule)
    for (glm::vec3 from : {armAt + glm::vec3(0, 4, 0), armAt + glm::vec3(0, 4, 0.45f), glm::vec3(3, 5, -3),
                           glm::vec3(-3, 5, 6), glm::vec3(6, 5, 0)}) {
      auto hit = physics.raycast(from, {0, -1, 0}, 10);
      record.push_back(hit ? std::string(hit->collider->gameObject().name()) + bits(hit->distance)
                           : std::string("none"));
    }
    for (std::string& e : events) record.push_back(std::to_string(f) + ": " + e);
    events.clear();
  }
};

TEST(MovedBodies, SyncingOnlyWhatChangedGivesWhatCheckingEveryColliderGives) {
  Play changed, full;
  for (int f = 0; f < 160; ++f) {
    changed.frame(f, false);
    full.frame(f, true);
  }
  ASSERT_EQ(changed.record.size(), full.record.size());
  for (size_t i = 0; i < changed.record.size(); ++i) ASSERT_EQ(changed.record[i], full.record[i]) << "record " << i;
  // The script did what it says: the walker and the hopper went through the zone, the doomed
  // body never reported, the box rode the platform.
  auto has = [&](const std::string& s) {
    for (const std::string& r : changed.record)
      if (r.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Zone enter Walker"));
  EXPECT_TRUE(has("Zone exit Walker"));
  EXPECT_TRUE(has("Zone enter Hopper"));
  EXPECT_TRUE(has("Zone exit Hopper"));
  EXPECT_FALSE(has("Doomed"));
  EXPECT_GT(changed.box->transform().position().x, -5.0f);
}

// Moves the watcher hears of reach the colliders below: a collider on a grandchild follows its
// grandparent's move at the next sync, and one moved and put back in one frame stays where it is.
TEST(MovedBodies, AColliderFollowsEveryObjectAboveIt) {
  World world;
  PhysicsWorld physics(world);
  GameObject* top = world.createObject("Top");
  GameObject* mid = world.createObject("Mid", top);
  GameObject* leaf = world.createObject("Leaf", mid);
  leaf->transform().setLocalPosition({0, 0, 2});
  leaf->addComponent<SphereCollider>()->radius = 0.5f;
  physics.syncTransforms();
  for (int i = 0; i < 3; ++i) physics.step(physics.fixedStep());
  ASSERT_EQ(physics.overlapSphere({0, 0, 2}, 0.1f).size(), 1u);
  top->transform().setLocalPosition({10, 0, 0});
  physics.syncTransforms();
  EXPECT_TRUE(physics.overlapSphere({0, 0, 2}, 0.1f).empty());
  EXPECT_EQ(physics.overlapSphere({10, 0, 2}, 0.1f).size(), 1u);
  mid->transform().setLocalEulerAngles({0, 90, 0});  // (0, 0, 2) turns to (2, 0, 0)
  physics.step(physics.fixedStep());
  EXPECT_EQ(physics.overlapSphere({12, 0, 0}, 0.1f).size(), 1u);
  mid->transform().setLocalEulerAngles({0, 0, 0});
  mid->transform().setLocalEulerAngles({0, 90, 0});
  physics.step(physics.fixedStep());
  EXPECT_EQ(physics.overlapSphere({12, 0, 0}, 0.1f).size(), 1u);
  // A new parent above the chain: its moves reach the leaf too.
  GameObject* above = world.createObject("Above");
  top->setParent(above, false);
  above->transform().setLocalPosition({0, 5, 0});
  physics.syncTransforms();
  EXPECT_EQ(physics.overlapSphere({12, 5, 0}, 0.1f).size(), 1u);
}

// A sync looks only at what changed: in a still world no collider at all once the kinematic
// bodies' velocities have settled, with one walker only the walker's colliders (its own and its
// child's), and a setting assigned on a still collider brings that collider alone.
TEST(MovedBodies, ASyncLooksAtTheCollidersThatChangedAndNoOthers) {
  // With a dynamic body in the world (far away: it meets nothing), a kinematic body that stopped
  // computes its velocities once more (they drop to nothing), and the dynamic body is looked at
  // in every step; without one, nothing reads kinematic velocities, and they wait.
  for (bool dynamicElsewhere : {false, true}) {
    SCOPED_TRACE(dynamicElsewhere ? "a dynamic body elsewhere" : "no dynamic body");
    World world;
    PhysicsWorld physics(world);
    for (int i = 0; i < 40; ++i) {
      GameObject* post = world.createObject("Post");
      post->transform().setPosition({float(i % 8) * 3, 1, float(i / 8) * 3});
      post->addComponent<BoxCollider>();
      GameObject* still = world.createObject("Still");
      still->transform().setPosition({float(i % 8) * 3 + 1, 1, float(i / 8) * 3});
      still->addComponent<RigidBody>();
      still->addComponent<SphereCollider>()->isTrigger = (i % 2) == 0;
    }
    if (dynamicElsewhere) {
      GameObject* far = world.createObject("Far");
      far->transform().setPosition({500, 0, 500});
      auto* body = far->addComponent<RigidBody>();
      body->isKinematic = false;
      body->useGravity = false;
      far->addComponent<SphereCollider>();
    }
    const uint64_t dyn = dynamicElsewhere ? 1 : 0, settles = dynamicElsewhere ? 1 : 0;
    GameObject* walker = world.createObject("Walker");
    walker->addComponent<RigidBody>();
    walker->addComponent<CapsuleCollider>();
    world.createObject("Hand", walker)->addComponent<SphereCollider>();
    auto stepLooks = [&] {
      const uint64_t before = physics.syncCounts().looked;
      physics.step(physics.fixedStep());
      return physics.syncCounts().looked - before;
    };
    for (int i = 0; i < 3; ++i) stepLooks();
    EXPECT_EQ(stepLooks(), dyn) << "a still world";
    for (int i = 0; i < 5; ++i) {
      walker->transform().setPosition({0.1f * float(i + 1), 0, 0});
      EXPECT_EQ(stepLooks(), 2u + dyn) << "the walker and its hand";
    }
    EXPECT_EQ(stepLooks(), 2 * settles + dyn) << "a walker that stopped settles its velocities";
    EXPECT_EQ(stepLooks(), dyn);
    world.findAll<SphereCollider>()[3]->radius = 0.8f;
    EXPECT_EQ(stepLooks(), 1u + dyn) << "a kinematic sphere given a new radius: rebuilt";
    EXPECT_EQ(stepLooks(), settles + dyn) << "its velocities settling";
    EXPECT_EQ(stepLooks(), dyn);
    world.findAll<BoxCollider>()[5]->size = glm::vec3(2);
    EXPECT_EQ(stepLooks(), 1u + dyn) << "a static box given a new size";
    EXPECT_EQ(stepLooks(), dyn);
    // A setting assigned its own value is no change.
    world.findAll<BoxCollider>()[5]->size = glm::vec3(2);
    world.findAll<SphereCollider>()[3]->isTrigger = world.findAll<SphereCollider>()[3]->isTrigger.value();
    EXPECT_EQ(stepLooks(), dyn);
  }
}

// The colliders a removal moves into its place keep their due looks: one listed by a move, one
// given a new setting, in the same frame as the removal of the first collider, both follow at
// the next sync.
TEST(MovedBodies, CollidersMovedIntoARemovedOnesPlaceAreStillSynced) {
  World world;
  PhysicsWorld physics(world);
  GameObject* first = world.createObject("First");
  first->addComponent<BoxCollider>();
  std::vector<GameObject*> posts;
  for (int i = 0; i < 70; ++i) {  // past one word of due bits
    GameObject* g = world.createObject("Post");
    g->transform().setPosition({float(i) * 2, 0, 10});
    g->addComponent<BoxCollider>();
    posts.push_back(g);
  }
  for (int i = 0; i < 3; ++i) physics.step(physics.fixedStep());
  GameObject* last = posts.back();
  last->transform().setPosition({0, 0, -10});  // listed: the last place's bit
  world.destroyImmediate(first);               // the last entry takes place 0
  physics.step(physics.fixedStep());
  EXPECT_EQ(physics.overlapSphere({0, 0, -10}, 0.2f).size(), 1u);
  EXPECT_TRUE(physics.overlapSphere({138, 0, 10}, 0.2f).empty());
  // The same with a setting and a removal in the middle of the list.
  GameObject* now = posts[posts.size() - 2];  // the last entry now
  now->getComponent<BoxCollider>()->size = glm::vec3(6);
  world.destroyImmediate(posts[10]);
  physics.step(physics.fixedStep());
  EXPECT_EQ(physics.overlapSphere({136 + 2.9f, 0, 10}, 0.05f).size(), 1u) << "the box grew";
}

}  // namespace
}  // namespace engine::physics
