// The step refreshes the bounds of every body and static trigger, and of nothing else, through
// additions and removals of colliders (a removal moves Bullet's last object into the gap): after
// every step of a seeded script of moves, removals and additions, what rays see (Bullet's tree,
// built from those bounds) equals what a physics world built afresh over the same objects (and
// stepped once) sees. The same holds for the bounds a moving kinematic body keeps between steps,
// through every way its pose is written and every rebuild of its shape.
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {
namespace {

struct Seen {
  bool hit = false;
  float distance = 0;
  std::string name;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Rays from a ring around the field toward its middle at two heights, and down from above on a grid.
std::vector<Seen> look(PhysicsWorld& physics) {
  std::vector<Seen> out;
  auto ray = [&](glm::vec3 from, glm::vec3 dir) {
    Seen s;
    if (auto h = physics.raycast(from, dir, 60)) s = {true, h->distance, std::string(h->collider->gameObject().name())};
    out.push_back(s);
  };
  for (int i = 0; i < 48; ++i) {
    const float a = 6.2831853f * float(i) / 48;
    for (float y : {0.5f, 1.5f}) ray({20 * std::cos(a), y, 20 * std::sin(a)}, {-std::cos(a), 0, -std::sin(a)});
  }
  for (int x = -9; x <= 9; ++x)
    for (int z = -9; z <= 9; ++z) ray({float(x) + 0.3f, 20, float(z) - 0.2f}, {0, -1, 0});
  return out;
}

// The same objects in two worlds: `kept` steps all along, `fresh` gets a new physics world
// before every comparison.
struct Field {
  World world;
  std::vector<GameObject*> movers;   // kinematic capsules, some with a trigger sphere on a child
  std::vector<GameObject*> statics;  // boxes (asleep in Bullet) and trigger boxes (awake)
  int made = 0;

  void addMover(Random& r) {
    GameObject* g = world.createObject("mover " + std::to_string(made++));
    g->transform().setPosition({r.range(-7.0f, 7.0f), 1, r.range(-7.0f, 7.0f)});
    g->addComponent<RigidBody>()->isKinematic = true;
    g->addComponent<CapsuleCollider>();
    if (made % 3 == 0) {
      GameObject* zone = world.createObject("zone of " + std::string(g->name()), g);
      auto* s = zone->addComponent<SphereCollider>();
      s->radius = 1.5f;
      s->isTrigger = true;
    }
    movers.push_back(g);
  }
  void addStatic(Random& r) {
    GameObject* g = world.createObject("static " + std::to_string(made++));
    g->transform().setPosition({r.range(-8.0f, 8.0f), 0.5f, r.range(-8.0f, 8.0f)});
    auto* box = g->addComponent<BoxCollider>();
    box->size = {r.range(0.5f, 2.0f), 1, r.range(0.5f, 2.0f)};
    box->isTrigger = made % 4 == 0;
    statics.push_back(g);
  }
};

TEST(AwakeBounds, BodiesAndStaticTriggersKeepTheirBoundsThroughAdditionsAndRemovals) {
  Field kept, fresh;
  Random setupA(5), setupB(5);
  for (Field* f : {&kept, &fresh}) {
    Random& r = f == &kept ? setupA : setupB;
    for (int i = 0; i < 10; ++i) f->addStatic(r);
    for (int i = 0; i < 12; ++i) f->addMover(r);
  }
  PhysicsWorld keptPhysics(kept.world);
  Random scriptA(17), scriptB(17);
  int compared = 0, hits = 0;
  for (int step = 0; step < 40; ++step) {
    for (Field* f : {&kept, &fresh}) {
      Random& r = f == &kept ? scriptA : scriptB;
      for (GameObject* g : f->movers)
        g->transform().setPosition(g->transform().position() + glm::vec3(r.range(-0.4f, 0.4f), 0, r.range(-0.4f, 0.4f)));
      if (step % 6 == 2 && f->statics.size() > 2) {  // an early one: Bullet's last object fills its gap
        f->world.destroy(f->statics[1]);
        f->statics.erase(f->statics.begin() + 1);
      }
      if (step % 7 == 3 && f->movers.size() > 2) {
        f->world.destroy(f->movers[0]);
        f->movers.erase(f->movers.begin());
      }
      if (step % 5 == 4) {
        f->addMover(r);
        f->addStatic(r);
      }
      f->world.step(1.0 / 50, 1.0 / 50);  // ends the frame: destroyed objects go
    }
    keptPhysics.step(keptPhysics.fixedStep());
    PhysicsWorld freshPhysics(fresh.world);
    freshPhysics.step(freshPhysics.fixedStep());  // one step, as the kept one had since these were built
    const std::vector<Seen> a = look(keptPhysics), b = look(freshPhysics);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i], b[i]) << "step " << step << ", ray " << i;
      hits += a[i].hit ? 1 : 0;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 40);
  EXPECT_GT(hits, 40 * 20) << "the rays see the colliders";
}

// Kinematic capsules (along each axis, some carrying a trigger sphere on a child) moved in every
// way a body's pose gets written: by their objects before a step, by a teleport of the body (a
// move or a turn), by their objects before a syncTransforms that the step follows, by changes of
// their shapes (rebuilt), or not at all (the kept bounds are used again). After every step, what
// rays see equals what a physics world built afresh over the same objects sees. The moves are
// long (up to 3 m, any rotation) so that bounds left where a body was would lose or add hits.
TEST(AwakeBounds, KinematicBodiesKeepTheirBoundsThroughEveryWayTheyMove) {
  enum Move { ByObject, TeleportMove, TeleportTurn, BeforeSyncTransforms, Reshape, Still, kMoves };
  struct Mover {
    GameObject* object;
    RigidBody* body;
    CapsuleCollider* capsule;
  };
  struct Scene {
    World world;
    std::vector<Mover> movers;
  };
  Scene kept, fresh;
  for (Scene* s : {&kept, &fresh}) {
    Random r(23);
    for (int i = 0; i < 14; ++i) {
      GameObject* g = s->world.createObject("mover " + std::to_string(i));
      g->transform().setPosition({r.range(-6.0f, 6.0f), 1, r.range(-6.0f, 6.0f)});
      auto* body = g->addComponent<RigidBody>();
      auto* capsule = g->addComponent<CapsuleCollider>();
      capsule->direction = i % 3;
      capsule->height = r.range(1.0f, 3.0f);
      if (i % 4 == 0) {
        auto* zone = s->world.createObject("zone of " + std::string(g->name()), g)->addComponent<SphereCollider>();
        zone->radius = 1.2f;
        zone->isTrigger = true;
      }
      s->movers.push_back({g, body, capsule});
    }
  }
  PhysicsWorld keptPhysics(kept.world);
  keptPhysics.step(keptPhysics.fixedStep());
  Random scriptA(31), scriptB(31);
  auto place = [](Random& r, glm::vec3 at) {
    return glm::clamp(at + glm::vec3(r.range(-3.0f, 3.0f), 0, r.range(-3.0f, 3.0f)), glm::vec3(-7, 1, -7),
                      glm::vec3(7, 1, 7));
  };
  auto turn = [](Random& r) {
    return glm::normalize(glm::quat(r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(0.1f, 1.0f)));
  };
  int counts[kMoves] = {};
  for (int step = 0; step < 30; ++step) {
    for (Scene* s : {&kept, &fresh}) {
      Random& r = s == &kept ? scriptA : scriptB;
      std::vector<Move> moves;
      for (size_t i = 0; i < s->movers.size(); ++i) moves.push_back(Move(r.range(0, int(kMoves))));
      // Moves a syncTransforms sees first, then the rest (the step's own sync sees those).
      for (size_t i = 0; i < s->movers.size(); ++i)
        if (moves[i] == BeforeSyncTransforms) {
          Transform& t = s->movers[i].object->transform();
          t.setPositionAndRotation(place(r, t.position()), turn(r));
        }
      if (s == &kept) keptPhysics.syncTransforms();
      for (size_t i = 0; i < s->movers.size(); ++i) {
        Mover& m = s->movers[i];
        Transform& t = m.object->transform();
        switch (moves[i]) {
          case ByObject: t.setPositionAndRotation(place(r, t.position()), turn(r)); break;
          case TeleportMove: m.body->setPosition(place(r, t.position())); break;
          case TeleportTurn: m.body->setRotation(turn(r)); break;
          case Reshape:
            m.capsule->direction = r.range(0, 3);
            m.capsule->radius = r.range(0.3f, 0.8f);
            break;
          case BeforeSyncTransforms:
          case Still:
          case kMoves:
            break;
        }
        if (s == &kept) ++counts[moves[i]];
      }
    }
    keptPhysics.step(keptPhysics.fixedStep());
    PhysicsWorld freshPhysics(fresh.world);
    freshPhysics.step(freshPhysics.fixedStep());
    std::vector<Seen> a = look(keptPhysics), b = look(freshPhysics);
    // And rays at each mover: down onto it, and across it along x and z, bodies only.
    for (auto [scene, physics, seen] : {std::tuple{&kept, &keptPhysics, &a}, std::tuple{&fresh, &freshPhysics, &b}})
      for (const Mover& m : scene->movers) {
        const glm::vec3 at = m.object->transform().position();
        for (auto [from, dir] : {std::pair{at + glm::vec3(0, 10, 0), glm::vec3(0, -1, 0)},
                                 std::pair{at - glm::vec3(20, 0, 0), glm::vec3(1, 0, 0)},
                                 std::pair{at - glm::vec3(0, 0, 20), glm::vec3(0, 0, 1)}}) {
          Seen s;
          if (auto h = physics->raycast(from, dir, 40, kAllLayers, Triggers::Ignore))
            s = {true, h->distance, std::string(h->collider->gameObject().name())};
          seen->push_back(s);
        }
      }
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "step " << step << ", ray " << i;
  }
  for (int move = 0; move < kMoves; ++move) EXPECT_GT(counts[move], 20) << "move " << move;
}

}  // namespace
}  // namespace engine::physics
