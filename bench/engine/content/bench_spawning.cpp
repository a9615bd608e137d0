// What spawning costs: a 6-object, 10-component tree built by hand, instantiated from a template
// (its prepared build plan) and copied from a live tree. Each case also reports the heap
// allocations of one spawn; the template and the copy should need none beyond the hand-built
// tree's own (the objects, components, names and lists themselves). Goals: the template within
// 2x of the hand-built tree, the copy within 3x.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/register_types.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::FieldVisitor;
using engine::GameObject;
using engine::Handle;

// The four component types differ in their field types (floats, a vector, an integer, a string, an
// object handle, a colour), so a spawn has more than one kind of value to set. Each describeFields
// lets the base class describe its fields first, then names its own; those names are the keys used
// in kImp, so renaming one means changing the text too.
struct Mover : Component {
  float speed = 1;
  glm::vec3 direction{0, 0, 1};
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    engine::field(v, "speed", speed);
    engine::field(v, "direction", direction);
  }
};
struct Health : Component {
  int32_t hp = 10;
  std::string label;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    engine::field(v, "hp", hp);
    engine::field(v, "label", label);
  }
};
// The one component here that refers to another object, so a spawned tree has references to
// connect as well as plain values to set.
struct Link : Component {
  Handle<GameObject> target;
  float weight = 1;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    engine::field(v, "target", target);
    engine::field(v, "weight", weight);
  }
};
struct Emitter : Component {
  float rate = 5;
  engine::Color tint;
  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    engine::field(v, "rate", rate);
    engine::field(v, "tint", tint);
  }
};

// Components per object run 3 + 1 + 2 + 1 + 1 + 2 = 10 over the root and its five children.
// "@head" and "@imp" name objects by their "id"; the root's link mentions the head before the head
// appears in the text. A change here needs the same change in buildByHand, or the cases no longer
// compare equal trees.
const char* kImp = R"({
  "format": "hearthward.template", "version": 1,
  "root": {
    "name": "Imp", "id": "imp",
    "components": [{ "type": "BenchMover", "speed": 3.5 }, { "type": "BenchHealth", "hp": 40, "label": "imp" },
                   { "type": "BenchLink", "target": "@head", "weight": 2 }],
    "children": [
      { "name": "Body", "position": [0, 1, 0], "components": [{ "type": "BenchEmitter", "rate": 12 }] },
      { "name": "Head", "id": "head", "position": [0, 2, 0],
        "components": [{ "type": "BenchHealth", "hp": 5 }, { "type": "BenchLink", "target": "@imp" }] },
      { "name": "Hand L", "position": [-1, 1, 0], "components": [{ "type": "BenchMover", "speed": 1 }] },
      { "name": "Hand R", "position": [1, 1, 0], "components": [{ "type": "BenchMover", "speed": 1 }] },
      { "name": "Sparks", "position": [0, 2.5, 0],
        "components": [{ "type": "BenchEmitter", "rate": 30 }, { "type": "BenchLink", "target": "@head" }] }
    ]
  }
})";

/// The same tree as the template, by hand: made inactive, fields set, then activated.
GameObject* buildByHand(engine::World& w) {
  GameObject* root = w.createObject("Imp", nullptr, false);
  auto* m = root->addComponent<Mover>();
  m->speed = 3.5f;
  auto* h = root->addComponent<Health>();
  h->hp = 40;
  h->label = "imp";
  auto* l = root->addComponent<Link>();
  l->weight = 2;
  GameObject* body = w.createObject("Body", root);
  body->transform().setLocalPosition({0, 1, 0});
  body->addComponent<Emitter>()->rate = 12;
  GameObject* head = w.createObject("Head", root);
  head->transform().setLocalPosition({0, 2, 0});
  head->addComponent<Health>()->hp = 5;
  head->addComponent<Link>()->target = root;
  // Set this late because the head did not exist yet when the root's link was added.
  l->target = head;
  GameObject* left = w.createObject("Hand L", root);
  left->transform().setLocalPosition({-1, 1, 0});
  left->addComponent<Mover>()->speed = 1;
  GameObject* right = w.createObject("Hand R", root);
  right->transform().setLocalPosition({1, 1, 0});
  right->addComponent<Mover>()->speed = 1;
  GameObject* sparks = w.createObject("Sparks", root);
  sparks->transform().setLocalPosition({0, 2.5f, 0});
  sparks->addComponent<Emitter>()->rate = 30;
  sparks->addComponent<Link>()->target = head;
  root->setActive(true);
  return root;
}

// Registers the component classes before parsing, since kImp refers to them by their registered
// names. Every benchmark calls this and may itself be run several times, so the name check keeps
// registration to once per process, and the static keeps parsing to once.
const engine::content::Template& impTemplate() {
  engine::registerCoreTypes();
  auto& r = engine::TypeRegistry::instance();
  if (!r.findByName("BenchMover")) {
    r.add<Mover, Component>("BenchMover", "Bench");
    r.add<Health, Component>("BenchHealth", "Bench");
    r.add<Link, Component>("BenchLink", "Bench");
    r.add<Emitter, Component>("BenchEmitter", "Bench");
  }
  static const engine::content::Template* t = [] {
    engine::content::ContentReport report;
    return engine::content::Template::remember(engine::content::Template::fromText("BenchImp", kImp, report));
  }();
  return *t;
}

/// Times `spawn`, destroying each tree outside the timed part, and reports allocations per spawn.
template <class Spawn>
void runSpawns(benchmark::State& state, engine::World& world, Spawn&& spawn) {
  // This first tree is never destroyed, so each timed spawn goes into a world that already holds
  // one.
  spawn(world);  // warm: plans prepared, the world's tables grown
  long allocations = 0;
  for (auto _ : state) {
    long before = hw::bench::allocationCount();
    GameObject* go = spawn(world);
    // The count is read right around the spawn, so allocations made by the destruction below stay
    // out of the sum.
    allocations += hw::bench::allocationCount() - before;
    state.PauseTiming();
    world.destroyImmediate(go);
    state.ResumeTiming();
  }
  // With 3 iterations of 20 allocations each this gives 60 / 3 = 20; the fallback to 1 avoids
  // dividing by zero.
  state.counters["allocations_per_spawn"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}

void BM_SpawnByHand(benchmark::State& state) {
  // Called only for its registration of the component classes; the template itself is not used
  // here.
  impTemplate();
  engine::World world;
  runSpawns(state, world, buildByHand);
}
BENCHMARK(BM_SpawnByHand);

void BM_SpawnFromTemplate(benchmark::State& state) {
  const auto& t = impTemplate();
  engine::World world;
  runSpawns(state, world, [&t](engine::World& w) { return t.instantiate(w); });
}
BENCHMARK(BM_SpawnFromTemplate);

void BM_CopyLiveTree(benchmark::State& state) {
  impTemplate();
  engine::World world;
  // The source of every copy, so it must outlive the loop: runSpawns destroys only what the lambda
  // returns, never this tree.
  GameObject* original = buildByHand(world);
  runSpawns(state, world, [original](engine::World& w) { return engine::content::instantiateCopy(w, original); });
}
BENCHMARK(BM_CopyLiveTree);

}  // namespace
