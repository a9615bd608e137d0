// A world with physics: a trigger volume at the origin and walkers that enter it.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace hw::test {

// Keep world declared before physics: members are initialised in order, and physics takes a
// reference to world. The volume is created through world, so the pointer here does not own it.
struct TriggerWorld {
  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  engine::GameObject* volume = nullptr;

  TriggerWorld() {
    volume = world.createObject("Volume");
    auto* s = volume->addComponent<engine::physics::SphereCollider>();
    s->radius = 2;
    s->isTrigger = true;
  }
  // With a radius of 0.5, a walker overlaps the volume when its centre is less than 2.5 from the
  // origin; events come with the next step().
  engine::GameObject* walker(const char* name, const char* layer, glm::vec3 at) {
    engine::GameObject* g = world.createObject(name);
    g->setLayer(engine::Layers::project().nameToLayer(layer));
    g->transform().setPosition(at);
    g->addComponent<engine::physics::RigidBody>();
    g->addComponent<engine::physics::SphereCollider>()->radius = 0.5f;
    return g;
  }
  void step() { physics.step(physics.fixedStep()); }
};

}  // namespace hw::test
