// Sphere overlaps walk the physics world's own grid of colliders instead of Bullet's broadphase
// tree. These tests hold them to Bullet's own answer: a sphere cast of length zero asks Bullet's
// contact test for what the sphere overlaps, and both must name the same colliders, in a field of
// every shape kind, scaled, turned, moved, simulated, removed and re-added.
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {
namespace {

std::vector<Collider*> sorted(std::vector<Collider*> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<Collider*> bulletAnswer(PhysicsWorld& physics, glm::vec3 at, float radius, uint32_t mask,
                                    Triggers triggers) {
  std::vector<Collider*> out;
  for (const RaycastHit& h : physics.sphereCastAll(at, radius, {0, 0, 0}, 0, mask, triggers))
    out.push_back(h.collider);
  return sorted(out);
}

struct Field {
  World world;
  PhysicsWorld physics{world};
  std::mt19937 rng{20261219};
  std::vector<GameObject*> objects;
  int layers[3] = {0, 0, 0};

  float uni(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  glm::vec3 spot(float spread) { return {uni(-spread, spread), uni(-2, 3), uni(-spread, spread)}; }
  glm::quat turn() {
    return glm::normalize(glm::quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1)) + glm::quat(0.01f, 0, 0, 0));
  }

  explicit Field(int count, float spread) {
    layers[0] = Layers::project().nameToLayer("Default");
    layers[1] = Layers::project().nameToLayer("Monster");
    layers[2] = Layers::project().nameToLayer("Terrain");
    for (int i = 0; i < count; ++i) {
      GameObject* g = world.createObject("shape");
      g->setLayer(layers[i % 3]);
      g->transform().setPosition(spot(spread));
      g->transform().setRotation(turn());
      if (i % 4 == 1) g->transform().setLocalScale({uni(0.3f, 2), uni(0.3f, 2), uni(0.3f, 2)});
      switch (i % 6) {
        case 0:
          g->addComponent<SphereCollider>()->radius = uni(0.1f, 2);
          break;
        case 1: {
          auto* c = g->addComponent<CapsuleCollider>();
          c->radius = uni(0.1f, 1);
          c->height = uni(0.2f, 5);
          c->direction = int(rng() % 3);
          break;
        }
        case 2:
          g->addComponent<BoxCollider>()->size = {uni(0.05f, 4), uni(0.05f, 4), uni(0.05f, 4)};  // thin ones too
          break;
        case 3: {
          auto* b = g->addComponent<BoxCollider>();
          b->size = {uni(0.5f, 3), uni(0.5f, 3), uni(0.5f, 3)};
          b->center = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
          break;
        }
        case 4: {
          auto mesh = std::make_shared<TriangleMesh>();
          const float s = uni(0.5f, 3);
          mesh->vertices = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, s, 0}};
          mesh->indices = {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2};
          g->addComponent<MeshCollider>()->mesh = mesh;
          break;
        }
        case 5: {
          auto* c = g->addComponent<SphereCollider>();
          c->radius = uni(0.2f, 1.5f);
          c->isTrigger = (i % 12) == 5;
          break;
        }
      }
      if (i % 5 == 0) g->addComponent<RigidBody>()->isKinematic = true;
      if (i % 7 == 3 && i % 6 != 4) g->addComponent<RigidBody>();  // dynamic: falls in the steps below
      objects.push_back(g);
    }
    // A wide floor (more cells than a record may span) and one object far away.
    GameObject* floor = world.createObject("floor");
    floor->addComponent<BoxCollider>()->size = {4 * spread, 0.5f, 4 * spread};
    floor->transform().setPosition({0, -3, 0});
    objects.push_back(floor);
    GameObject* far = world.createObject("far");
    far->addComponent<SphereCollider>()->radius = 1;
    far->transform().setPosition({3e9f, 0, -3e9f});
    objects.push_back(far);
    physics.syncTransforms();
  }

  /// Compares `queries` random spheres with Bullet's answer; returns the number of disagreements
  /// that are not boundary cases (a collider Bullet itself finds or loses when the radius changes
  /// by a thousandth).
  int disagreements(int queries, float spread) {
    const uint32_t masks[] = {kAllLayers, 1u << layers[0], (1u << layers[1]) | (1u << layers[2])};
    int bad = 0;
    for (int q = 0; q < queries; ++q) {
      const glm::vec3 at = spot(spread);
      const float radius = q % 10 == 0 ? uni(3, 12) : uni(0.05f, 3);
      const uint32_t mask = masks[q % 3];
      const Triggers triggers = q % 2 ? Triggers::Include : Triggers::Ignore;
      const std::vector<Collider*> ours = sorted(physics.overlapSphere(at, radius, mask, triggers));
      const std::vector<Collider*> theirs = bulletAnswer(physics, at, radius, mask, triggers);
      if (ours == theirs) continue;
      std::vector<Collider*> differ;
      std::set_symmetric_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(differ));
      const auto smaller = bulletAnswer(physics, at, radius - 1e-3f, mask, triggers);
      const auto larger = bulletAnswer(physics, at, radius + 1e-3f, mask, triggers);
      for (Collider* c : differ) {
        const bool inSmaller = std::binary_search(smaller.begin(), smaller.end(), c);
        const bool inLarger = std::binary_search(larger.begin(), larger.end(), c);
        if (inSmaller == inLarger) {
          ++bad;
          ADD_FAILURE() << "query " << q << " at (" << at.x << ", " << at.y << ", " << at.z << ") radius " << radius
                        << ": the grid and Bullet disagree on a collider of \"" << c->gameObject().name() << "\"";
        }
      }
    }
    return bad;
  }
};

TEST(SphereOverlapGrid, FindsWhatBulletFindsForEveryShapeKind) {
  Field f(120, 15);
  EXPECT_EQ(f.disagreements(3000, 18), 0);
  // Far away (beyond the range a cell can name): found all the same.
  EXPECT_EQ(f.physics.overlapSphere({3e9f, 0, -3e9f}, 1.5f).size(), 1u);
}

TEST(SphereOverlapGrid, FollowsObjectsMovedSimulatedRemovedAndAddedAgain) {
  Field f(120, 15);
  for (size_t i = 0; i < f.objects.size(); i += 3) f.objects[i]->transform().setPosition(f.spot(15));
  f.physics.syncTransforms();
  EXPECT_EQ(f.disagreements(1000, 18), 0) << "after objects moved";

  for (int s = 0; s < 30; ++s) f.physics.step(f.physics.fixedStep());
  EXPECT_EQ(f.disagreements(1000, 18), 0) << "after dynamic bodies fell";

  // Removing shifts records in the grid's array; adding again lists them anew.
  for (size_t i = 0; i < f.objects.size(); i += 4) f.objects[i]->setActive(false);
  EXPECT_EQ(f.disagreements(1000, 18), 0) << "after removals";
  for (size_t i = 0; i < f.objects.size(); i += 8) f.objects[i]->setActive(true);
  f.physics.syncTransforms();
  EXPECT_EQ(f.disagreements(1000, 18), 0) << "after some came back";

  // A layer changed since the last sync counts at once, as in Bullet's answer.
  f.objects[1]->setLayer(f.layers[0]);
  f.objects[2]->setLayer(f.layers[1]);
  EXPECT_EQ(f.disagreements(1000, 18), 0) << "with layers changed before a sync";
}

TEST(SphereOverlapGrid, ABufferGetsTheFirstCollidersInIdOrderAndTheCountOfAll) {
  World world;
  PhysicsWorld physics(world);
  std::vector<Collider*> made;
  for (int i = 0; i < 5; ++i) {
    GameObject* g = world.createObject("ball");
    g->transform().setPosition({float(i) * 0.1f, 0, 0});
    made.push_back(g->addComponent<SphereCollider>());
  }
  physics.syncTransforms();
  std::sort(made.begin(), made.end(),
            [](const Collider* a, const Collider* b) { return a->id().value() < b->id().value(); });
  Collider* buffer[3] = {};
  ASSERT_EQ(physics.overlapSphere({0.2f, 0, 0}, 1, buffer), 5);
  EXPECT_EQ(std::vector<Collider*>(buffer, buffer + 3), std::vector<Collider*>(made.begin(), made.begin() + 3));
  EXPECT_EQ(physics.overlapSphere({0.2f, 0, 0}, 1), made) << "the list form has the same order";
}

TEST(SphereOverlapGrid, ACrowdedCellKeepsEveryColliderThroughMovesAndRemovals) {
  // 60 small spheres in one 4 m cell: past the places a cell holds itself, its overflow chain
  // grows, shrinks as they leave, and is taken again as they come back.
  World world;
  PhysicsWorld physics(world);
  std::mt19937 rng(7);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<GameObject*> balls;
  for (int i = 0; i < 60; ++i) {
    GameObject* g = world.createObject("ball" + std::to_string(i));
    g->transform().setPosition({uni(0.5f, 3.5f), 0, uni(0.5f, 3.5f)});
    g->addComponent<SphereCollider>()->radius = 0.2f;
    balls.push_back(g);
  }
  auto agrees = [&](const char* when) {
    for (int q = 0; q < 200; ++q) {
      const glm::vec3 at(uni(-2, 10), 0, uni(-2, 10));
      const float radius = uni(0.1f, 3);
      EXPECT_EQ(sorted(physics.overlapSphere(at, radius)), bulletAnswer(physics, at, radius, kAllLayers, Triggers::Include))
          << when << ": query " << q;
    }
  };
  physics.syncTransforms();
  agrees("all in one cell");
  for (int i = 0; i < 60; i += 2) balls[size_t(i)]->transform().setPosition({uni(4.5f, 7.5f), 0, uni(0.5f, 3.5f)});
  physics.syncTransforms();
  agrees("half moved to the next cell");
  for (int i = 1; i < 60; i += 3) balls[size_t(i)]->setActive(false);
  agrees("some removed");
  for (int i = 0; i < 60; ++i) {
    balls[size_t(i)]->setActive(true);
    balls[size_t(i)]->transform().setPosition({uni(0.5f, 3.5f), 0, uni(0.5f, 3.5f)});
  }
  physics.syncTransforms();
  agrees("all back in the first cell");
  EXPECT_EQ(physics.overlapSphere({2, 0, 2}, 3).size(), 60u);
}

}  // namespace
}  // namespace engine::physics
