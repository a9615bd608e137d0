// Static colliders that stood still through earlier syncs still follow every change made to them
// or to the objects above them: what queries see then equals what a physics world built afresh
// over the same objects sees.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {
namespace {

// The result of one query, kept as plain values so that it outlives the physics world it came
// from. A miss keeps the defaults, so two misses compare equal.
struct Probe {
  bool hit = false;
  float distance = 0;
  glm::vec3 normal{0};
  std::string name;
  // Floats are compared exactly, with no tolerance: a kept collider must give the same distance
  // and normal as one built afresh, to the last bit.
  friend bool operator==(const Probe&, const Probe&) = default;
};

// Rays from a ring around the scene and from above, with every layer and with triggers ignored,
// and sphere overlaps on a grid: where each collider is, how big, on which layer, trigger or not.
std::vector<Probe> probe(PhysicsWorld& physics, uint32_t oneLayer) {
  std::vector<Probe> out;
  // Appends one Probe whether the ray hits or not, so the list has the same length and order for
  // any scene and two lists can be compared index by index.
  auto ray = [&](glm::vec3 from, glm::vec3 dir, uint32_t mask, Triggers t) {
    Probe p;
    if (auto h = physics.raycast(from, dir, 60, mask, t)) {
      p = {true, h->distance, h->normal, std::string(h->collider->gameObject().name())};
    }
    out.push_back(p);
  };
  // Start points lie 15 degrees apart at heights 1 to 2, and each ray heads through (0, 1, 0). For
  // i = 6 the start is about (0, 1.25, 20). Four rays per point make 96 probes.
  for (int i = 0; i < 24; ++i) {
    const float a = 6.2831853f * float(i) / 24;
    const glm::vec3 from(20 * std::cos(a), 1.0f + 0.25f * float(i % 5), 20 * std::sin(a));
    for (uint32_t mask : {kAllLayers, oneLayer})
      for (Triggers t : {Triggers::Include, Triggers::Ignore}) ray(from, -from + glm::vec3(0, 1, 0), mask, t);
  }
  // Each of the 81 grid points adds a downward ray and then an overlap, so probe 96 is the ray at
  // x = -8, z = -8 and probe 97 the overlap there. The full list has 258 entries.
  for (int x = -8; x <= 8; x += 2)
    for (int z = -8; z <= 8; z += 2) {
      ray({float(x), 20, float(z)}, {0, -1, 0}, kAllLayers, Triggers::Include);
      Probe p;
      // Only hit is filled in here. The sphere spans heights 0.25 to 1.75.
      p.hit = !physics.overlapSphere({float(x), 1, float(z)}, 0.75f).empty();
      out.push_back(p);
    }
  return out;
}

// The scene each change is applied to: a chain of Root, Mid and Leaf, where a change at the top
// must reach colliders further down, and two objects outside it. World is declared before physics,
// so physics is destroyed first.
struct Stand {
  World world;
  std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>(world);
  GameObject* root = nullptr;
  GameObject* mid = nullptr;
  GameObject* leaf = nullptr;
  GameObject* other = nullptr;
  GameObject* slab = nullptr;  // a mesh collider given no mesh yet
  Stand() {
    root = world.createObject("Root");
    root->transform().setPosition({1, 0, -1});
    root->transform().setLocalScale({1.5f, 1, 1});
    mid = world.createObject("Mid", root);
    mid->transform().setLocalPosition({0, 0.5f, 2});
    mid->transform().setLocalEulerAngles({0, 30, 0});
    leaf = world.createObject("Leaf", mid);
    leaf->transform().setLocalPosition({-2, 0.5f, 0});
    leaf->addComponent<BoxCollider>()->size = {2, 1, 3};
    auto* sphere = mid->addComponent<SphereCollider>();
    sphere->radius = 0.75f;
    sphere->center = {0, 0.5f, 0};
    other = world.createObject("Other");
    other->transform().setPosition({-4, 0, 4});
    other->addComponent<CapsuleCollider>();
    slab = world.createObject("Slab");
    slab->transform().setPosition({4, 0.5f, 4});
    slab->addComponent<MeshCollider>();
  }
};

TEST(StaticSync, CollidersStillSinceEarlierSyncsFollowEveryLaterChange) {
  const int zones = Layers::project().nameToLayer("Trigger Zones");
  // Rays with this mask reveal a layer change that leaves the shape in place, which rays against
  // all layers would miss.
  const uint32_t zoneBit = 1u << zones;
  struct Change {
    const char* what;
    std::function<void(Stand&)> apply;
  };
  // Each entry runs on its own Stand, so changes never add up.
  const Change changes[] = {
      {"nothing", [](Stand&) {}},
      {"the leaf moves", [](Stand& s) { s.leaf->transform().setLocalPosition({-1, 0.5f, 1}); }},
      {"the root moves", [](Stand& s) { s.root->transform().setPosition({-2, 0, 0}); }},
      {"the middle turns", [](Stand& s) { s.mid->transform().setLocalEulerAngles({0, 75, 10}); }},
      {"the root is scaled", [](Stand& s) { s.root->transform().setLocalScale({1, 1, 2}); }},
      {"the leaf scaled through its own scale", [](Stand& s) { s.leaf->transform().setLocalScale({2, 1, 1}); }},
      {"the leaf moves to another parent",
       [](Stand& s) { s.leaf->setParent(s.other, false); }},
      {"the root goes under another object", [](Stand& s) { s.root->setParent(s.other, false); }},
      {"the box grows", [](Stand& s) { s.leaf->getComponent<BoxCollider>()->size = {4, 1, 4}; }},
      {"the box becomes a trigger", [](Stand& s) { s.leaf->getComponent<BoxCollider>()->isTrigger = true; }},
      {"the sphere's centre moves", [](Stand& s) { s.mid->getComponent<SphereCollider>()->center = {1, 0.5f, -1}; }},
      {"the sphere grows", [](Stand& s) { s.mid->getComponent<SphereCollider>()->radius = 2.5f; }},
      {"the capsule grows", [](Stand& s) { s.other->getComponent<CapsuleCollider>()->height = 5; }},
      {"the capsule's radius grows", [](Stand& s) { s.other->getComponent<CapsuleCollider>()->radius = 1.5f; }},
      {"the capsule lies along x", [](Stand& s) {
         auto* capsule = s.other->getComponent<CapsuleCollider>();
         capsule->height = 6;
         capsule->direction = 0;
       }},
      {"the slab is given its mesh", [](Stand& s) {
         s.slab->getComponent<MeshCollider>()->mesh = TriangleMesh::heightGrid({-2, 0, -2}, 2, 3, 3, std::vector<float>(9, 0.0f));
       }},
      {"the middle's sphere changes layer", [zones](Stand& s) { s.mid->setLayer(zones); }},
      {"the root gets a kinematic body", [](Stand& s) { s.root->addComponent<RigidBody>(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Stand s;
    for (int i = 0; i < 3; ++i) s.physics->step(s.physics->fixedStep());  // still: later syncs skip them
    c.apply(s);
    // A single step has to pick up the change.
    s.physics->step(s.physics->fixedStep());
    const std::vector<Probe> kept = probe(*s.physics, zoneBit);
    // Without this reset the old physics world would still be alive while the new one is
    // constructed over the same World.
    s.physics.reset();
    s.physics = std::make_unique<PhysicsWorld>(s.world);
    // Syncs without stepping, so no simulation runs between the two sets of probes.
    s.physics->syncTransforms();
    const std::vector<Probe> fresh = probe(*s.physics, zoneBit);
    ASSERT_EQ(kept.size(), fresh.size());
    int hits = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i], fresh[i]) << "probe " << i;
      hits += kept[i].hit ? 1 : 0;
    }
    // Guards against an empty comparison: if both worlds saw nothing, every pair above would be
    // equal.
    EXPECT_GE(hits, 5) << "the probes see the colliders";
  }
}

}  // namespace
}  // namespace engine::physics
