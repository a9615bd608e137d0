// The step world's list of the objects that may be awake (what its bounds pass walks, in the
// world's order) through Bullet's removals, which move the world's last object into the gap: the
// list follows them without being taken again from the world whenever the removed object and the
// last one are both listed or both not, and after every change it is the world's own, with each
// entry's place and the bounds kept with the object they belong to.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_bridge.h"

namespace engine::physics {
namespace {

struct Made {
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<ColliderEntry> entry;
  bool body = false;
};

TEST(AwakeList, FollowsEveryRemovalInTheWorldsOrder) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  StepWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setForceUpdateAllAabbs(false);  // as the physics world makes it: the bounds pass walks the list
  btSphereShape sphere(0.5f);
  btCapsuleShape capsule(0.4f, 1.2f);
  btBoxShape box(btVector3(1, 0.5f, 1));
  std::mt19937 random(11);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto spot = [&] { return btVector3(float(pick(40)) - 20, 1, float(pick(40)) - 20); };

  std::vector<Made> live;
  // Four kinds: kinematic bodies (listed; a sphere or capsule keeps its bounds), static colliders
  // added asleep (not listed) and static triggers added awake (listed).
  auto add = [&] {
    Made m;
    m.entry = std::make_unique<ColliderEntry>();
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(spot());
    const int kind = pick(4);
    if (kind <= 1) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, kind == 0 ? static_cast<btCollisionShape*>(&sphere)
                                                                          : static_cast<btCollisionShape*>(&capsule));
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setWorldTransform(pose);
      body->setUserPointer(m.entry.get());
      world.addRigidBody(body.get());
      m.body = true;
      m.object = std::move(body);
    } else {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&box);
      o->setWorldTransform(pose);
      o->setUserPointer(m.entry.get());
      if (kind == 2) {
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), 1, -1);
      } else {
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(o.get(), 1, -1);
      }
      m.object = std::move(o);
    }
    live.push_back(std::move(m));
  };
  for (int i = 0; i < 40; ++i) add();
  world.performDiscreteCollisionDetection();  // lists them, keeping the spheres' and capsules' bounds
  ASSERT_FALSE(world.candidatesStale());
  ASSERT_TRUE(world.candidatesFollowTheWorld());

  int followed = 0, takenAgain = 0;
  for (int change = 0; change < 600; ++change) {
    if (live.size() > 4 && pick(3) != 0) {
      const size_t at = static_cast<size_t>(pick(static_cast<int>(live.size())));
      Made& m = live[at];
      const bool wasCurrent = !world.candidatesStale();
      // Both of Bullet's ways in: a body through either call, any other object through its own.
      if (m.body && pick(2) == 0)
        world.removeRigidBody(static_cast<btRigidBody*>(m.object.get()));
      else
        world.removeCollisionObject(m.object.get());
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      if (wasCurrent) ++(world.candidatesStale() ? takenAgain : followed);
    } else {
      add();
    }
    ASSERT_TRUE(world.candidatesFollowTheWorld()) << "after change " << change;
    if (pick(4) == 0) {
      world.performDiscreteCollisionDetection();  // takes a stale list again, keeps new bounds
      ASSERT_FALSE(world.candidatesStale());
      ASSERT_TRUE(world.candidatesFollowTheWorld()) << "after the pass following change " << change;
    }
  }
  EXPECT_GT(followed, 100) << "most removals are followed in place";
  EXPECT_GT(takenAgain, 10) << "and the mixed ones take the list again";
  for (Made& m : live) {
    if (m.body)
      world.removeRigidBody(static_cast<btRigidBody*>(m.object.get()));
    else
      world.removeCollisionObject(m.object.get());
  }
}

}  // namespace
}  // namespace engine::physics
