#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_listener.h"

namespace engine::physics {
namespace {

using Events = std::vector<std::string>;

/// Writes "<own object> enter <other object>" lines into a shared list.
class Recorder : public Component, public TriggerListener {
 public:
  Events* log = nullptr;
  bool stay = false;
  std::function<void(Collider&)> onEnter;
  std::function<void(Collider&)> onExit;
  void onTriggerEnter(Collider& other) override {
    log->push_back(std::string(gameObject().name()) + " enter " + std::string(other.gameObject().name()));
    if (onEnter) onEnter(other);
  }
  void onTriggerExit(Collider& other) override {
    log->push_back(std::string(gameObject().name()) + " exit " + std::string(other.gameObject().name()));
    if (onExit) onExit(other);
  }
  void onTriggerStay(Collider& other) override {
    log->push_back(std::string(gameObject().name()) + " stay " + std::string(other.gameObject().name()));
  }
  bool wantsTriggerStay() const override { return stay; }
};

struct TriggerFixture : ::testing::Test {
  World world;
  PhysicsWorld physics{world};
  FixedStepDriver driver{world};
  Events events;

  GameObject* zone(const char* name, glm::vec3 at) {
    GameObject* g = world.createObject(name);
    g->setLayer(Layers::project().nameToLayer("Trigger Zones"));
    g->transform().setPosition(at);
    auto* box = g->addComponent<BoxCollider>();
    box->size = {4, 2, 4};
    box->isTrigger = true;
    g->addComponent<Recorder>()->log = &events;
    return g;
  }
  GameObject* walker(const char* name, glm::vec3 at, bool withBody = true, bool trigger = false) {
    GameObject* g = world.createObject(name);
    g->setLayer(Layers::project().nameToLayer("Monster"));
    g->transform().setPosition(at);
    if (withBody) g->addComponent<RigidBody>();
    auto* s = g->addComponent<SphereCollider>();
    s->radius = 0.5f;
    s->isTrigger = trigger;
    g->addComponent<Recorder>()->log = &events;
    return g;
  }
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) physics.step(physics.fixedStep());
  }
};

TEST_F(TriggerFixture, EnteringAndLeavingRaiseOneEnterAndOneExitOnBothSides) {
  zone("Zone", {0, 1, 0});
  GameObject* w = walker("Walker", {10, 1, 0});
  steps(3);
  EXPECT_TRUE(events.empty());
  w->transform().setPosition({1, 1, 0});
  steps(3);
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone"}));
  events.clear();
  w->transform().setPosition({10, 1, 0});
  steps(3);
  EXPECT_EQ(events, (Events{"Zone exit Walker", "Walker exit Zone"}));
}

TEST_F(TriggerFixture, TheFrameLoopStepsPhysicsAtItsFixedRate) {
  zone("Zone", {0, 1, 0});
  walker("Walker", {1, 1, 0});
  driver.runFor(1.0);
  EXPECT_NEAR(double(physics.stepCount()), 50.0, 1.0) << "50 steps in one second of 60 frames";
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone"}));
}

TEST_F(TriggerFixture, StayIsDeliveredOnLaterStepsOnlyToListenersThatAskForIt) {
  GameObject* z = zone("Zone", {0, 1, 0});
  z->getComponent<Recorder>()->stay = true;
  walker("Walker", {1, 1, 0});
  steps(3);
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone", "Zone stay Walker", "Zone stay Walker"}));
}

TEST_F(TriggerFixture, BeingDestroyedInsideRaisesTheExitOnTheSurvivingSide) {
  zone("Zone", {0, 1, 0});
  GameObject* w = walker("Walker", {1, 1, 0});
  steps();
  events.clear();
  world.destroy(w);
  driver.runFrame();  // destruction happens at the end of the frame
  EXPECT_EQ(events, (Events{"Zone exit Walker"})) << "the destroyed walker's own listener is gone";
  events.clear();
  steps(3);
  EXPECT_TRUE(events.empty()) << "no second exit later";
}

TEST_F(TriggerFixture, BeingDeactivatedInsideRaisesExitThenEnterWhenActiveAgain) {
  zone("Zone", {0, 1, 0});
  GameObject* w = walker("Walker", {1, 1, 0});
  steps();
  events.clear();
  w->setActive(false);
  EXPECT_EQ(events, (Events{"Walker exit Zone", "Zone exit Walker"})) << "at once, on both sides";
  events.clear();
  steps(2);
  EXPECT_TRUE(events.empty());
  w->setActive(true);
  steps();
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone"}));
}

TEST_F(TriggerFixture, DisablingTheTriggerColliderEndsItsPairs) {
  GameObject* z = zone("Zone", {0, 1, 0});
  walker("A", {1, 1, 0});
  walker("B", {-1, 1, 0});
  steps();
  events.clear();
  z->getComponent<BoxCollider>()->setEnabled(false);
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (Events{"A exit Zone", "B exit Zone", "Zone exit A", "Zone exit B"}));
}

TEST_F(TriggerFixture, WhoMeetsWhom) {
  struct Case {
    const char* what;
    bool walkerHasBody;
    bool walkerIsTrigger;
    bool zoneIsTrigger;
    bool expectEvents;
  } cases[] = {
      {"a kinematic body in a trigger", true, false, true, true},
      {"a trigger body in a trigger (trigger against trigger)", true, true, true, true},
      {"a trigger body against a solid static box", true, true, false, true},
      {"a static collider in a static trigger", false, false, true, false},
      {"two solid shapes raise no trigger events", true, false, false, false},
  };
  for (const Case& c : cases) {
    World w;
    PhysicsWorld p(w);
    Events ev;
    GameObject* z = w.createObject("Zone");
    auto* box = z->addComponent<BoxCollider>();
    box->size = {4, 2, 4};
    box->isTrigger = c.zoneIsTrigger;
    z->addComponent<Recorder>()->log = &ev;
    GameObject* m = w.createObject("Walker");
    m->transform().setPosition({1, 0, 0});
    if (c.walkerHasBody) m->addComponent<RigidBody>();
    m->addComponent<SphereCollider>()->isTrigger = c.walkerIsTrigger;
    m->addComponent<Recorder>()->log = &ev;
    p.step(p.fixedStep());
    EXPECT_EQ(!ev.empty(), c.expectEvents) << c.what;
  }
}

TEST_F(TriggerFixture, KinematicBodiesMeetEachOtherOnlyThroughATrigger) {
  struct Case {
    const char* what;
    bool firstIsTrigger;
    bool secondIsTrigger;
    bool expectEvents;
  } cases[] = {
      {"two solid kinematic bodies", false, false, false},
      {"a kinematic trigger and a solid kinematic body", true, false, true},
      {"two kinematic triggers", true, true, true},
  };
  for (const Case& c : cases) {
    World w;
    PhysicsWorld p(w);
    Events ev;
    for (int i = 0; i < 2; ++i) {
      GameObject* g = w.createObject(i == 0 ? "First" : "Second");
      g->transform().setPosition({0.5f * float(i), 0, 0});
      g->addComponent<RigidBody>()->isKinematic = true;
      g->addComponent<CapsuleCollider>()->isTrigger = i == 0 ? c.firstIsTrigger : c.secondIsTrigger;
      g->addComponent<Recorder>()->log = &ev;
    }
    p.step(p.fixedStep());
    EXPECT_EQ(ev.size(), c.expectEvents ? 2u : 0u) << c.what;
  }
}

TEST_F(TriggerFixture, AMatrixChangeAppliesToPairsThatStartOverlappingAfterIt) {
  const int monster = Layers::project().nameToLayer("Monster");
  const int zones = Layers::project().nameToLayer("Trigger Zones");
  zone("Zone", {0, 1, 0});
  GameObject* w = walker("Walker", {20, 1, 0});
  steps();
  physics.matrix.setMeets(monster, zones, false);
  w->transform().setPosition({1, 1, 0});
  steps(2);
  EXPECT_TRUE(events.empty());
  w->transform().setPosition({20, 1, 0});
  steps();
  physics.matrix.setMeets(monster, zones, true);
  w->transform().setPosition({1, 1, 0});
  steps();
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone"}));
}

TEST_F(TriggerFixture, LayerPairsTheMatrixIgnoresRaiseNoEvents) {
  int monster = Layers::project().nameToLayer("Monster");
  int zones = Layers::project().nameToLayer("Trigger Zones");
  physics.matrix.setMeets(monster, zones, false);
  zone("Zone", {0, 1, 0});
  GameObject* w = walker("Walker", {1, 1, 0});
  steps(2);
  EXPECT_TRUE(events.empty());
  w->setLayer(Layers::project().nameToLayer("Player"));
  steps(2);
  EXPECT_EQ(events, (Events{"Zone enter Walker", "Walker enter Zone"})) << "a layer change is seen at the next step";
}

TEST_F(TriggerFixture, AListenerMayDestroyTheOtherSideInsideItsCallback) {
  GameObject* z = zone("Zone", {0, 1, 0});
  z->getComponent<Recorder>()->onEnter = [&](Collider& other) { world.destroy(&other.gameObject()); };
  walker("A", {1, 1, 0});
  driver.runFrames(3);
  EXPECT_EQ(events, (Events{"Zone enter A", "Zone exit A"}))
      << "the doomed walker hears nothing more, the zone hears its exit once";
}

TEST_F(TriggerFixture, ListenersOnTheRigidBodyObjectHearTheirChildColliders) {
  zone("Zone", {0, 1, 0});
  GameObject* body = world.createObject("Body");
  body->addComponent<RigidBody>();
  body->addComponent<Recorder>()->log = &events;
  body->transform().setPosition({1, 1, 0});
  GameObject* part = world.createObject("Part", body);
  part->addComponent<SphereCollider>();
  steps();
  EXPECT_EQ(events, (Events{"Zone enter Part", "Body enter Zone"}));
}

TEST_F(TriggerFixture, ListenersAddedOrDestroyedBetweenStepsAreHeardOrSilentAtTheNextStep) {
  GameObject* z = zone("Zone", {0, 1, 0});
  z->getComponent<Recorder>()->stay = true;
  walker("Walker", {1, 1, 0});
  steps(2);
  events.clear();
  auto* second = z->addComponent<Recorder>();
  second->log = &events;
  second->stay = true;
  steps();
  EXPECT_EQ(events, (Events{"Zone stay Walker", "Zone stay Walker"}));
  events.clear();
  world.destroy(z->getComponent<Recorder>());  // the first one: silent from now on
  steps();
  EXPECT_EQ(events, (Events{"Zone stay Walker"}));
}

TEST_F(TriggerFixture, AParentGainingOrLosingARigidBodyTakesItsChildColliderAlong) {
  zone("Zone", {0, 1, 0});
  GameObject* parent = world.createObject("Parent");
  parent->transform().setPosition({1, 1, 0});
  parent->addComponent<Recorder>()->log = &events;
  GameObject* part = world.createObject("Part", parent);
  part->setLayer(Layers::project().nameToLayer("Monster"));
  part->addComponent<SphereCollider>()->radius = 0.5f;
  steps(2);
  EXPECT_TRUE(events.empty()) << "a static collider and a static zone never meet";
  auto* body = parent->addComponent<RigidBody>();
  steps(2);
  EXPECT_EQ(events, (Events{"Zone enter Part", "Parent enter Zone"}));
  events.clear();
  world.destroyImmediate(body);
  steps(2);
  EXPECT_EQ(events, (Events{"Zone exit Part"})) << "static again; the parent no longer holds the part's body";
}

TEST_F(TriggerFixture, ExitCallbacksThatRemoveCollidersNestDeeplyAndEveryExitIsHeardOnce) {
  // Each zone's exit switches the next zone off inside the callback: the removals nest six deep,
  // deeper than any delivery before them, while the outer deliveries are still walking their lists.
  walker("W", {0, 1, 0});
  std::vector<GameObject*> zones;
  const char* names[] = {"Z0", "Z1", "Z2", "Z3", "Z4", "Z5"};
  for (const char* name : names) zones.push_back(zone(name, {0.5f, 1, 0}));
  for (size_t i = 0; i + 1 < zones.size(); ++i) {
    GameObject* next = zones[i + 1];
    zones[i]->getComponent<Recorder>()->onExit = [next](Collider&) { next->setActive(false); };
  }
  steps();
  ASSERT_EQ(events.size(), 12u);
  events.clear();
  zones[0]->setActive(false);
  EXPECT_EQ(events, (Events{"Z0 exit W", "Z1 exit W", "Z2 exit W", "Z3 exit W", "Z4 exit W", "Z5 exit W", "W exit Z5",
                            "W exit Z4", "W exit Z3", "W exit Z2", "W exit Z1", "W exit Z0"}));
  events.clear();
  steps(2);
  EXPECT_TRUE(events.empty()) << "no pair is left to end";
}

TEST_F(TriggerFixture, EveryListenerOfAnObjectHearsItInComponentOrder) {
  GameObject* z = zone("Zone", {0, 1, 0});
  for (int i = 0; i < 3; ++i) z->addComponent<Recorder>()->log = &events;  // four in all
  walker("W", {1, 1, 0});
  steps();
  EXPECT_EQ(events, (Events{"Zone enter W", "Zone enter W", "Zone enter W", "Zone enter W", "W enter Zone"}));
  events.clear();
  world.destroy(z->getComponents<Recorder>()[1]);
  driver.runFrame();  // the destruction ends with the frame
  events.clear();
  z->transform().setPosition({30, 1, 0});
  steps();
  EXPECT_EQ(events, (Events{"Zone exit W", "Zone exit W", "Zone exit W", "W exit Zone"}));
}

TEST_F(TriggerFixture, CollidersMadeInThePlacesOfRemovedOnesRaiseTheirOwnEvents) {
  // More colliders than one block of entries holds, removed and made again in rounds: each round's
  // walkers are heard under their own names, and the removed ones never again.
  zone("Zone", {0, 1, 0});
  for (int round = 0; round < 3; ++round) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 70; ++i) made.push_back(walker(("R" + std::to_string(round) + "-" + std::to_string(i)).c_str(),
                                                       {i % 2 ? 1.0f : 40.0f + float(i), 1, 0}));
    steps();
    int entered = 0;
    for (const std::string& e : events) entered += e.rfind("Zone enter R" + std::to_string(round) + "-", 0) == 0;
    EXPECT_EQ(entered, 35) << "round " << round;
    EXPECT_EQ(events.size(), 70u) << "round " << round;
    events.clear();
    for (GameObject* g : made) world.destroy(g);
    driver.runFrame();
    int exits = 0;
    for (const std::string& e : events) exits += e.rfind("Zone exit R" + std::to_string(round) + "-", 0) == 0;
    EXPECT_EQ(exits, 35) << "round " << round;
    events.clear();
    EXPECT_EQ(physics.colliderCount(), 1);
  }
}

// A removal ends exactly the pairs its collider has at that moment, however those pairs began and
// ended before (entered, left by moving, ended by another removal): both sides of each hear one exit.
TEST_F(TriggerFixture, ARemovalEndsExactlyThePairsItsColliderHasAfterPairsCameAndWent) {
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  GameObject* z1 = zone("Z1", {0, 1, 0});
  GameObject* z2 = zone("Z2", {3, 1, 0});  // overlaps Z1 between x 1 and 2
  zone("Z3", {40, 1, 0});
  GameObject* a = walker("A", {1.5f, 1, 0});  // in Z1 and Z2
  GameObject* b = walker("B", {0, 1, 0});     // in Z1
  GameObject* c = walker("C", {4, 1, 0});     // in Z2
  GameObject* d = walker("D", {20, 1, 0});    // in none
  steps(2);
  ASSERT_EQ(events.size(), 8u);
  events.clear();

  a->transform().setPosition({-1, 1, 0});  // leaves Z2 by moving, stays in Z1
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"A exit Z2", "Z2 exit A"}));
  events.clear();

  z2->setActive(false);  // C is its only partner now
  EXPECT_EQ(sorted(events), (Events{"C exit Z2", "Z2 exit C"}));
  events.clear();

  d->setActive(false);  // no pairs: nothing
  EXPECT_TRUE(events.empty());

  a->transform().setPosition({40, 1, 0});  // leaves Z1, enters Z3
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"A enter Z3", "A exit Z1", "Z1 exit A", "Z3 enter A"}));
  events.clear();

  z1->setActive(false);  // B is the partner left
  EXPECT_EQ(sorted(events), (Events{"B exit Z1", "Z1 exit B"}));
  events.clear();

  a->setActive(false);
  EXPECT_EQ(sorted(events), (Events{"A exit Z3", "Z3 exit A"}));
  events.clear();

  b->setActive(false);  // its pairs all ended
  c->setActive(false);
  EXPECT_TRUE(events.empty());

  z1->setActive(true);  // pairs begin again after their ends by removal
  b->setActive(true);
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"B enter Z1", "Z1 enter B"}));
  events.clear();
  b->setActive(false);
  EXPECT_EQ(sorted(events), (Events{"B exit Z1", "Z1 exit B"}));
}

// A removal's exits come in the other colliders' id order, whatever other pairs the world holds
// (which decide where the pair map keeps this collider's pairs).
TEST(TriggerRemovalOrder, ARemovalsExitsComeInTheOtherCollidersIdOrderWhateverElseOverlaps) {
  for (int unrelated : {0, 5, 23, 60}) {
    SCOPED_TRACE(unrelated);
    World world;
    PhysicsWorld physics(world);
    Events events;
    const int zones = Layers::project().nameToLayer("Trigger Zones");
    const int monster = Layers::project().nameToLayer("Monster");
    auto make = [&](const std::string& name, glm::vec3 at, bool trigger, float size) {
      GameObject* g = world.createObject(name);
      g->setLayer(trigger ? zones : monster);
      g->transform().setPosition(at);
      if (trigger) {
        auto* box = g->addComponent<BoxCollider>();
        box->size = glm::vec3(size);
        box->isTrigger = true;
      } else {
        g->addComponent<RigidBody>();
        g->addComponent<SphereCollider>()->radius = 0.3f;
      }
      g->addComponent<Recorder>()->log = &events;
      return g;
    };
    // Pairs that have nothing to do with the zone, made before and after its own.
    for (int i = 0; i < unrelated; ++i) make("U", {100.0f + float(i % 3), 1, float(i)}, i % 3 == 0, 4);
    GameObject* zone = make("Zone", {0, 1, 0}, true, 6);
    std::vector<Collider*> inside;
    for (int i = 0; i < 12; ++i) {
      GameObject* w = make("W" + std::to_string(i), {-2.0f + 0.35f * float(i), 1, 0.3f * float(i % 4)}, false, 0);
      inside.push_back(w->getComponent<Collider>());
    }
    for (int i = 0; i < unrelated; ++i) make("V", {100.0f + float(i % 3), 1, float(i) + 0.5f}, i % 2 == 0, 4);
    for (int i = 0; i < 2; ++i) physics.step(physics.fixedStep());
    events.clear();
    std::sort(inside.begin(), inside.end(),
              [](const Collider* x, const Collider* y) { return x->id().value() < y->id().value(); });
    Events expected;
    for (const Collider* c : inside) {
      expected.push_back("Zone exit " + std::string(c->gameObject().name()));
      expected.push_back(std::string(c->gameObject().name()) + " exit Zone");
    }
    zone->setActive(false);
    EXPECT_EQ(events, expected);
  }
}

// A body walking out of a zone and back in small or large steps, either way along an axis: it exits
// in the step where its sphere leaves the box and enters in the step where it touches it again, at
// any step length (a box kept in the tree ahead of a moving body must not keep a pair touching).
TEST_F(TriggerFixture, ExitsAndEntriesComeInTheStepTheShapesPartOrMeetAtAnyStepLength) {
  struct Case {
    float step;
    float sign;
  };
  constexpr float kSlack = 0.005f;  // the contact test's own tolerance
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  for (const Case c : {Case{0.01f, 1}, Case{0.05f, 1}, Case{0.3f, 1}, Case{0.01f, -1}, Case{0.07f, -1}}) {
    SCOPED_TRACE("step " + std::to_string(c.step) + " sign " + std::to_string(c.sign));
    events.clear();
    GameObject* z = zone("Zone", {0, 1, 0});  // half size 2 along x
    GameObject* w = walker("Walker", {c.sign * 1.0f, 1, 0});
    steps(2);
    ASSERT_EQ(events.size(), 2u);
    events.clear();
    // Out: the sphere (radius 0.5) leaves the box once its centre is past 2.5.
    float x = 1.0f;
    float exitAt = 0;
    for (int i = 0; i < 2000 && events.empty(); ++i) {
      x += c.step;
      w->transform().setPosition({c.sign * x, 1, 0});
      steps();
      if (!events.empty()) exitAt = x;
    }
    EXPECT_EQ(sorted(events), (Events{"Walker exit Zone", "Zone exit Walker"}));
    EXPECT_GT(exitAt, 2.5f - kSlack);
    EXPECT_LT(exitAt, 2.5f + c.step + kSlack);
    events.clear();
    // Back in, past the exit point first.
    x += 1.0f;
    w->transform().setPosition({c.sign * x, 1, 0});
    steps(2);
    EXPECT_TRUE(events.empty());
    float enterAt = 0;
    for (int i = 0; i < 2000 && events.empty(); ++i) {
      x -= c.step;
      w->transform().setPosition({c.sign * x, 1, 0});
      steps();
      if (!events.empty()) enterAt = x;
    }
    EXPECT_EQ(sorted(events), (Events{"Walker enter Zone", "Zone enter Walker"}));
    EXPECT_LT(enterAt, 2.5f + kSlack);
    EXPECT_GT(enterAt, 2.5f - c.step - kSlack);
    world.destroyImmediate(w);
    world.destroyImmediate(z);
  }
}

// A trigger narrowed to some layers meets only colliders on them: the others raise nothing, a
// narrowing ends the pairs it leaves out at the next step, and widening again lets them enter.
TEST_F(TriggerFixture, ATriggerNarrowedToSomeLayersMeetsOnlyThose) {
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  const int player = Layers::project().nameToLayer("Player");
  const int villager = Layers::project().nameToLayer("Villager");
  const int monster = Layers::project().nameToLayer("Monster");
  ASSERT_GE(player, 0);
  ASSERT_GE(villager, 0);
  GameObject* z = zone("Zone", {0, 1, 0});
  auto* volume = z->getComponent<BoxCollider>();
  volume->meetsLayers = (1u << player) | (1u << villager);
  walker("Monster", {0.5f, 1, 0});  // on "Monster"
  walker("Knight", {-0.5f, 1, 0})->setLayer(player);
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Knight enter Zone", "Zone enter Knight"}));
  events.clear();

  volume->meetsLayers = ~0u;  // widened: the monster enters; the knight's pair goes on
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Monster enter Zone", "Zone enter Monster"}));
  events.clear();

  volume->meetsLayers = 1u << villager;  // narrowed: both pairs end, as if both had left
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Knight exit Zone", "Monster exit Zone", "Zone exit Knight", "Zone exit Monster"}));
  events.clear();

  GameObject* v = walker("Villager", {0, 1, 0.5f});
  v->setLayer(villager);
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Villager enter Zone", "Zone enter Villager"}));
  events.clear();
  v->setLayer(monster);  // its layer left out now: it leaves
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Villager exit Zone", "Zone exit Villager"}));
  events.clear();

  // A walker that narrows itself: the zone's layer left out of its own set ends the pair too.
  v->setLayer(villager);
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Villager enter Zone", "Zone enter Villager"}));
  events.clear();
  v->getComponent<SphereCollider>()->meetsLayers = 1u << player;
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Villager exit Zone", "Zone exit Villager"}));
}

// Two triggers pair only when one of them hears triggers: a pair of two deaf ones raises nothing
// on either side, while a deaf trigger still meets solid colliders (whose own flag is not read).
TEST_F(TriggerFixture, TwoTriggersThatHearNoTriggersMakeNoPair) {
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  struct Case {
    bool zoneHears, cloudHears, paired;
  };
  for (const Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                       Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "zone hears " << c.zoneHears << ", cloud hears " << c.cloudHears);
    GameObject* z = zone("Zone", {0, 1, 0});
    z->getComponent<BoxCollider>()->hearsTriggers = c.zoneHears;
    GameObject* cloud = walker("Cloud", {10, 1, 0}, true, true);
    cloud->getComponent<SphereCollider>()->hearsTriggers = c.cloudHears;
    GameObject* solid = walker("Monster", {10, 1, 3});
    solid->getComponent<SphereCollider>()->hearsTriggers = false;
    steps(2);
    EXPECT_TRUE(events.empty());
    cloud->transform().setPosition({0.5f, 1, 0});
    solid->transform().setPosition({-0.2f, 1, 0});
    steps(2);
    Events want{"Monster enter Zone", "Zone enter Monster", "Cloud enter Monster", "Monster enter Cloud"};
    if (c.paired) want.insert(want.end(), {"Cloud enter Zone", "Zone enter Cloud"});
    EXPECT_EQ(sorted(events), sorted(want));
    world.destroyImmediate(cloud);
    world.destroyImmediate(solid);
    world.destroyImmediate(z);
    steps();
    events.clear();
  }
}

// A change of hearing applies at the next step, as a narrowing of layers does: a pair that no
// side hears any more ends as if its sides had left, and hearing again lets it enter again. The
// trigger's other pairs go on.
TEST_F(TriggerFixture, ATriggerThatStopsHearingTriggersEndsItsPairsWithDeafTriggers) {
  auto sorted = [](Events e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  GameObject* z = zone("Zone", {0, 1, 0});
  auto* zoneVolume = z->getComponent<BoxCollider>();
  zoneVolume->hearsTriggers = false;
  GameObject* cloud = walker("Cloud", {0.5f, 1, 0}, true, true);
  auto* cloudVolume = cloud->getComponent<SphereCollider>();
  walker("Monster", {-0.5f, 1, 0});
  steps(2);
  EXPECT_EQ(sorted(events), sorted({"Monster enter Zone", "Zone enter Monster", "Cloud enter Zone", "Zone enter Cloud",
                                    "Cloud enter Monster", "Monster enter Cloud"}));
  events.clear();

  cloudVolume->hearsTriggers = false;  // neither hears the other now
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Cloud exit Zone", "Zone exit Cloud"}));
  events.clear();
  steps(3);
  EXPECT_TRUE(events.empty());

  zoneVolume->hearsTriggers = true;  // the zone hears again: the cloud, still inside, enters
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Cloud enter Zone", "Zone enter Cloud"}));
  events.clear();

  zoneVolume->hearsTriggers = false;  // deaf again: that pair ends again, the monster's go on
  steps(2);
  EXPECT_EQ(sorted(events), (Events{"Cloud exit Zone", "Zone exit Cloud"}));
}

}  // namespace
}  // namespace engine::physics
