/*
 * Runs small scene behaviours on real objects in a game world and checks what they did to
 * transforms, active flags, materials and object lifetimes after a set number of frames. Frame
 * counts stand for time, with 60 frames to the second, so a delay of 1 is over after about 60
 * frames. Fields must be set before the behaviour's start step reads them: a test either builds
 * the object inactive and activates it last, or sets the fields before the next run of the world.
 * The last test checks that start-only behaviours add nothing to the world's count of per-frame
 * callers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/presentation/AlienMove.h"
#include "game/presentation/DetachMaterial_into_Scene.h"
#include "game/presentation/DisableMeshAtRuntime.h"
#include "game/presentation/Object_ActivateDeactivate.h"
#include "game/presentation/Object_Destroy.h"
#include "game/presentation/Object_Rotate.h"
#include "game/presentation/Object_Translate.h"
#include "game/presentation/PDT_ScrollingUVs.h"
#include "game/presentation/Particles_PlayStop.h"
#include "game/presentation/SelfDestruct.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Behaviours : ::testing::Test {
  test::GameWorld w;
};

TEST_F(Behaviours, ObjectRotateWaitsItsDelayThenTurnsOnceAboutTheEnabledAxis) {
  engine::GameObject* go = w.world.createObject("r", nullptr, false);
  auto* rot = go->addComponent<Object_Rotate>();
  rot->_delay = 1;
  rot->_duration = 2;
  rot->_rotateY = true;
  go->setActive(true);
  // One second of delay is these 60 frames. At an even pace a full turn in 2 s is 3 degrees a
  // frame, so a single frame of turning inside the delay would already break the tolerance.
  w.run(60);
  EXPECT_NEAR(glm::length(go->transform().localEulerAngles()), 0, 1e-3f);
  w.run(60);  // half way through the pass: 180 degrees about y
  glm::vec3 f = go->transform().forward();
  // A half turn about y takes forward from +z to -z. The tolerance of 0.02 allows roughly 11
  // degrees, nearly four frames of turning, for the frame on which the pass began.
  EXPECT_NEAR(f.z, -1, 0.02f);
  EXPECT_NEAR(f.y, 0, 1e-4f);
  w.run(62);  // past the end: stopped
  EXPECT_FALSE(rot->enabled());
  // The comparison below is exact, since a disabled behaviour must not write the rotation at all,
  // not even the same turn with new rounding.
  glm::quat q = go->transform().localRotation();
  w.run(60);
  EXPECT_EQ(go->transform().localRotation(), q);
}

TEST_F(Behaviours, LoopingTranslateStartsEachPassWhereTheLastEnded) {
  engine::GameObject* go = w.world.createObject("t", nullptr, false);
  auto* mv = go->addComponent<Object_Translate>();
  mv->_loop = true;
  mv->_translateX = true;
  go->setActive(true);
  // Three seconds of movement with a spare frame at each end. At one unit a second the 0.05
  // tolerance is three frames of travel, and x adds up across the passes instead of falling back
  // to 0.
  w.run(1 + 60 * 3 + 1);
  EXPECT_NEAR(go->transform().localPosition().x, 3, 0.05f);
  EXPECT_FLOAT_EQ(go->transform().localPosition().y, 0);
}

TEST_F(Behaviours, ActivateDeactivateChangesTheWholeSubtreeOnlyWithOneFlag) {
  struct Case {
    bool activate, deactivate;
    // The objects start active, so true here means left unchanged. Both flags together and no flag
    // at all must each do nothing.
    bool childActiveAfter;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true}}) {
    engine::GameObject* root = w.world.createObject("root", nullptr, false);
    engine::GameObject* child = w.world.createObject("child", root);
    engine::GameObject* grandchild = w.world.createObject("grandchild", child);
    auto* ad = root->addComponent<Object_ActivateDeactivate>();
    ad->_delay = 0.2f;
    ad->_activate = c.activate;
    ad->_deactivate = c.deactivate;
    root->setActive(true);
    // The delay of 0.2 s is 12 frames, so 20 frames are well past it.
    w.run(20);
    EXPECT_EQ(child->activeSelf(), c.childActiveAfter);
    // The grandchild's own flag is read, so switching off just the root or the child would not
    // satisfy this.
    EXPECT_EQ(grandchild->activeSelf(), c.childActiveAfter);
    EXPECT_EQ(root->activeSelf(), c.childActiveAfter);
  }
  // Activation reaches inactive descendants too.
  engine::GameObject* root = w.world.createObject("root");
  engine::GameObject* child = w.world.createObject("child", root);
  child->setActive(false);
  // The object is already active when the component joins it, yet the flag still counts, because
  // the start step runs with the world's next frames.
  root->addComponent<Object_ActivateDeactivate>()->_activate = true;
  w.run(2);
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(Behaviours, TimedDestroyersRemoveTheirObjectAndZeroNeverDoes) {
  engine::GameObject* a = w.world.createObject("a");
  a->addComponent<SelfDestruct>()->selfdestruct_in = 0.5f;
  engine::GameObject* never = w.world.createObject("never");
  never->addComponent<SelfDestruct>()->selfdestruct_in = 0;
  engine::GameObject* b = w.world.createObject("b");
  b->addComponent<Object_Destroy>()->_delay = 1;
  // Handles turn false once their object is destroyed. The raw pointers a and b must not be used
  // after the runs below.
  engine::Handle<engine::GameObject> ha(a), hn(never), hb(b);
  // After 40 frames the 0.5 s timer (30 frames) is over and the 1 s timer (60 frames) is not. The
  // next 30 frames bring the total to 70, past both.
  w.run(40);
  EXPECT_FALSE(ha);
  EXPECT_TRUE(hb);
  w.run(30);
  EXPECT_FALSE(hb);
  w.run(600);
  EXPECT_TRUE(hn);
}

TEST_F(Behaviours, MaterialHelpersDetachCopyAndScrollTheSharedMaterial) {
  auto shared = std::make_shared<engine::Material>("Hearthward/Unlit");
  engine::GameObject* go = w.world.createObject("m", nullptr, false);
  auto* r = go->addComponent<engine::MeshRenderer>();
  r->setSharedMaterial(shared);
  go->addComponent<DetachMaterial_into_Scene>()->r = r;
  auto* scroll = go->addComponent<PDT_ScrollingUVs>();
  go->setActive(true);
  // No frame has run yet, so the private copy is made during activation. The scrolling that
  // follows therefore writes to the copy, and the shared material keeps its zero offset.
  EXPECT_NE(r->sharedMaterial(), shared);
  w.run(30);
  EXPECT_NEAR(r->sharedMaterial()->getTextureOffset("_Distort").x, 0.5f, 1e-4f);
  EXPECT_EQ(shared->getTextureOffset("_Distort"), glm::vec2(0));
  r->setEnabled(false);
  w.run(30);
  EXPECT_NEAR(r->sharedMaterial()->getTextureOffset("_Distort").x, 0.5f, 1e-4f);  // disabled: not written
  // The behaviour's own offset keeps counting while the renderer is disabled: 60 frames give 1.0,
  // although the material stayed at the 0.5 written last.
  EXPECT_NEAR(scroll->uvOffset.x, 1.0f, 1e-4f);

  engine::LogCapture capture;
  engine::GameObject* bare = w.world.createObject("bare renderer-less");
  bare->addComponent<DetachMaterial_into_Scene>();
  EXPECT_EQ(capture.count("bare renderer-less"), 1);
  engine::GameObject* d = w.world.createObject("d");
  auto* dr = d->addComponent<engine::MeshRenderer>();
  d->addComponent<DisableMeshAtRuntime>();
  w.run();
  EXPECT_FALSE(dr->enabled());
}

TEST_F(Behaviours, AlienMoveMirrorsExactlyWhenTheNewTargetLiesLeft) {
  // A fixed seed makes the drawn targets repeat, so the counts of left and right moves at the end
  // do not vary between runs.
  engine::Random::shared().seed(3);
  engine::GameObject* go = w.world.createObject("alien");
  auto* m = go->addComponent<AlienMove>();
  m->m_TopLeftBound = {-5, 0, -5};
  m->m_BottomRightBound = {5, 0, 5};
  m->m_MinMoveTime = m->m_MaxMoveTime = 0.5f;
  m->m_MinWaitTime = m->m_MaxWaitTime = 0;
  w.run();
  int lefts = 0, rights = 0;
  glm::vec3 previous = go->transform().position();
  for (int i = 0; i < 10; ++i) {
    glm::vec3 target = m->m_Position;
    float sx = go->transform().localScale().x;
    // Each move starts where the last one ended, so the new target is compared with the previous
    // one. Going from x = 2 to x = -1 is a move left and needs scale x = -1.
    bool left = target.x < previous.x;
    EXPECT_EQ(sx, left ? -1.0f : 1.0f) << "move " << i;
    ++(left ? lefts : rights);
    previous = target;
    // A move lasts 0.5 s and there is no wait: the next target comes within a second.
    int frames = 0;
    // The change of target is the sign that a new move began. The limit of 60 frames ends the loop
    // if none comes.
    while (m->m_Position == target && frames < 60) {
      w.run();
      ++frames;
    }
    ASSERT_NE(m->m_Position, target) << "no new target within a second after move " << i;
  }
  EXPECT_GT(lefts, 0) << "the draws gave no move to the left: the mirror went untested";
  EXPECT_GT(rights, 0) << "the draws gave no move to the right";
}

TEST_F(Behaviours, StartOnlyBehavioursStartOnceAndTakeNoPerFrameCall) {
  using Started = std::function<bool()>;
  struct Case {
    const char* name;
    // Adds the behaviour to an active object that already holds what it works on; the answer
    // tells whether its start step ran.
    std::function<Started(engine::GameObject*)> add;
    std::function<void(engine::GameObject*)> prepare = [](engine::GameObject*) {};
  };
  const Case cases[] = {
      {"AlienMove",
       [](engine::GameObject* go) {
         auto* m = go->addComponent<AlienMove>();
         m->m_BottomRightBound = {4, 0, 0};
         return Started([m] { return m->isWalking(); });
       }},
      {"DisableMeshAtRuntime",
       [](engine::GameObject* go) {
         go->addComponent<DisableMeshAtRuntime>();
         return Started([r = go->getComponent<engine::MeshRenderer>()] { return !r->enabled(); });
       },
       [](engine::GameObject* go) { go->addComponent<engine::MeshRenderer>(); }},
      {"SelfDestruct",
       [](engine::GameObject* go) {
         go->addComponent<SelfDestruct>()->selfdestruct_in = 0.02f;  // gone within the three frames below
         // This probe holds a handle because the object is gone by the time it is asked. The other
         // probes keep plain pointers to things that must outlive the three frames.
         return Started([h = engine::Handle<engine::GameObject>(go)] { return !h; });
       }},
      {"Object_Destroy",
       [](engine::GameObject* go) {
         auto* d = go->addComponent<Object_Destroy>();
         // A long delay keeps the object, and with it the pointer in the probe, alive through the
         // check.
         d->_delay = 100;
         return Started([d] { return bool(d->_gameObject); });
       }},
      {"Object_ActivateDeactivate",
       [](engine::GameObject* go) {
         auto* a = go->addComponent<Object_ActivateDeactivate>();
         return Started([a] { return bool(a->_gameObject); });
       }},
      {"Particles_PlayStop",
       [](engine::GameObject* go) {
         auto* p = go->addComponent<Particles_PlayStop>();
         return Started([p] { return bool(p->_particleSystem); });
       },
       [](engine::GameObject* go) { go->addComponent<engine::ParticleSystem>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* go = w.world.createObject(c.name);
    c.prepare(go);
    // Counted after prepare, so a per-frame call belonging to the renderer or the particle system
    // is not blamed on the behaviour.
    const size_t callersBefore = w.world.perFrameCallerCount();
    Started started = c.add(go);
    EXPECT_EQ(w.world.perFrameCallerCount(), callersBefore) << "asked for a per-frame call";
    EXPECT_FALSE(started());
    w.run(3);
    // In the SelfDestruct case go dangles from here on, so just the probe is used.
    EXPECT_TRUE(started());
    EXPECT_LE(w.world.perFrameCallerCount(), callersBefore);
  }
}

}  // namespace
}  // namespace hw
