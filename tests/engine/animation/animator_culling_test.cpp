// An animator that leaves its pose unwritten while no camera may see what it moves: its states,
// times and events go on exactly as an animator that writes every frame, and the first pose it
// writes again leaves every animated value where writing each frame would have left it (a channel
// the current clips leave alone keeps what the clip before gave it). Run on the archer orc's
// controller: idle, two uses on sub-state machines, a hit and a stun on a layer above.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/common/register_game_types.h"
#include "engine/animation/animator.h"
#include "engine/animation/property_targets.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

/// Stands in for a renderer: a camera may see it while `seen` is set.
class SeenTarget : public engine::Component, public MaterialFloatTarget {
 public:
  bool seen = true;
  bool mayBeSeen(const CameraDraws& draws) const override { return seen && !draws.drawsNothing; }
};

/// The archer orc's animated parts: Body, Body/Torso, Body/Arm R, Body/Arm L.
struct Model {
  engine::GameObject* root = nullptr;
  std::vector<engine::GameObject*> parts;
  Animator* animator = nullptr;
  SeenTarget* target = nullptr;
  Model(engine::World& world, const char* name, bool culls, AnimatorControllerPtr controller) {
    root = world.createObject(name);
    engine::GameObject* body = world.createObject("Body", root);
    parts = {body, world.createObject("Torso", body), world.createObject("Arm R", body),
             world.createObject("Arm L", body)};
    target = parts[1]->addComponent<SeenTarget>();
    animator = root->addComponent<Animator>();
    animator->cullPoseWhenUnseen = culls;
    animator->setController(std::move(controller));
  }
};

/// The same local place and scale bit for bit on every part, and the same turn up to the rounding
/// of a turn's Euler angles read and written again (a rotation channel writes one angle of the
/// turn: the others come back from the quaternion a little rounded, once per write).
testing::AssertionResult samePose(const Model& a, const Model& b) {
  for (size_t i = 0; i < a.parts.size(); ++i) {
    const engine::Transform& x = a.parts[i]->transform();
    const engine::Transform& y = b.parts[i]->transform();
    const glm::quat q = x.localRotation(), r = y.localRotation();
    const float turnApart = 1 - std::abs(glm::dot(q, r));
    if (x.localPosition() != y.localPosition() || x.localScale() != y.localScale() || !(turnApart < 1e-9f))
      return testing::AssertionFailure() << a.parts[i]->name() << " differs: euler "
                                         << x.localEulerAngles().x << "," << x.localEulerAngles().y << ","
                                         << x.localEulerAngles().z << " against " << y.localEulerAngles().x << ","
                                         << y.localEulerAngles().y << "," << y.localEulerAngles().z << "; scale "
                                         << x.localScale().x << " against " << y.localScale().x << "; position y "
                                         << x.localPosition().y << " against " << y.localPosition().y;
  }
  return testing::AssertionSuccess();
}

struct AnimatorCullingTest : ::testing::Test {
  CameraDraws draws;  // outlives the world it is attached to
  engine::World world;
  engine::FixedStepDriver driver{world};
  AnimatorControllerPtr controller;

  AnimatorCullingTest() {
    hw::registerGameTypes();  // the controller's state behaviours
    controller = AnimatorControllers::load("archer_orc");
    draws.lastFrame = 0;
    world.attachService<CameraDraws>(&draws);
  }
  ~AnimatorCullingTest() override { world.detachService<CameraDraws>(&draws); }

  /// Frame `f`'s parameter changes, the same for every animator: two uses, hits, a stun with a use
  /// under it.
  static void script(Animator& a, int f) {
    switch (f) {
      case 15: a.setInteger("Abil Anim_id int", 1); break;
      case 17: a.setInteger("Abil Anim_id int", 0); break;
      case 40: a.setBool("was hit", true); break;
      case 41: a.setBool("was hit", false); break;
      case 70: a.setInteger("Abil Anim_id int", 4); break;
      case 72: a.setInteger("Abil Anim_id int", 0); break;
      case 90: a.setBool("is stunned", true); break;
      case 100: a.setInteger("Abil Anim_id int", 1); break;
      case 102: a.setInteger("Abil Anim_id int", 0); break;
      case 130: a.setBool("is stunned", false); break;
      case 150: a.setBool("was hit", true); break;
      case 151: a.setBool("was hit", false); break;
      default: break;
    }
  }
};

TEST_F(AnimatorCullingTest, APoseLeftUnwrittenWhileUnseenComesBackAsIfWrittenEveryFrame) {
  ASSERT_TRUE(controller);
  // Windows of frames the culling model is out of every camera's sight (first frame, end).
  struct Case {
    std::vector<std::pair<int, int>> unseen;
  };
  const Case cases[] = {
      {{{5, 60}, {62, 125}, {126, 200}}},  // back for a frame or two in between
      {{{16, 45}, {71, 135}}},              // hidden in the middle of a use, shown in a stun
      {{{0, 230}}},                         // unseen from its first frame
      {{{18, 19}, {41, 42}, {99, 104}, {128, 133}}},
  };
  int index = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(index++);
    Model always(world, "always", false, controller), culled(world, "culled", true, controller);
    std::vector<std::string> visited;
    int64_t heldWhileUnseen = 0;
    for (int f = 0; f < 240; ++f) {
      bool seen = true;
      for (const auto& [from, to] : k.unseen) seen = seen && !(f >= from && f < to);
      culled.target->seen = seen;
      script(*always.animator, f);
      script(*culled.animator, f);
      const int64_t held = culled.animator->posesHeldBack();
      driver.runFrame();
      if (!seen) heldWhileUnseen += culled.animator->posesHeldBack() - held;
      for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(always.animator->currentStateInfo(l).fullPathHash, culled.animator->currentStateInfo(l).fullPathHash)
            << "frame " << f << " layer " << l;
        ASSERT_EQ(always.animator->currentStateInfo(l).normalizedTime,
                  culled.animator->currentStateInfo(l).normalizedTime);
        ASSERT_EQ(always.animator->isInTransition(l), culled.animator->isInTransition(l));
      }
      const std::string now = std::string(always.animator->currentStateInfo(0).name) + "/" +
                              std::string(always.animator->currentStateInfo(1).name);
      if (visited.empty() || visited.back() != now) visited.push_back(now);
      if (seen) {
        ASSERT_TRUE(samePose(always, culled)) << "frame " << f;
      }
    }
    EXPECT_GT(heldWhileUnseen, 0) << "unseen frames leave the pose unwritten";
    EXPECT_GE(visited.size(), 6u) << "the premise: the script walks through uses, hits and the stun";
    world.destroyImmediate(always.root);
    world.destroyImmediate(culled.root);
  }
}

TEST_F(AnimatorCullingTest, OnlyAnAnimatorThatAsksCullsAndOnlyWhileItMovesSomethingACameraDraws) {
  ASSERT_TRUE(controller);
  struct Case {
    const char* what;
    bool asks;
    bool hasTarget;
    bool attached;
    bool drawsNothing;
    bool seen;
    bool writes;
  };
  const Case cases[] = {
      {"unseen", true, true, true, false, false, false},
      {"seen", true, true, true, false, true, true},
      {"a world that draws nothing", true, true, true, true, true, false},
      {"a world that says nothing of its cameras", true, true, false, false, false, true},
      {"moves no renderer, in a drawn world", true, false, true, false, false, true},
      {"moves no renderer, in a world that draws nothing", true, false, true, true, false, false},
      {"does not ask", false, true, true, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    draws.drawsNothing = k.drawsNothing;
    if (!k.attached) world.detachService<CameraDraws>(&draws);
    Model m(world, "m", k.asks, controller);
    m.target->seen = k.seen;
    if (!k.hasTarget) world.destroyImmediate(m.target);
    driver.runFrame();
    driver.runFrame();
    m.animator->setInteger("Abil Anim_id int", 1);
    for (int f = 0; f < 10; ++f) driver.runFrame();
    EXPECT_EQ(m.animator->currentStateInfo(0).name, "AimedShot") << "the states go on either way";
    EXPECT_EQ(m.animator->posesHeldBack() == 0, k.writes);
    EXPECT_EQ(m.parts[2]->transform().localRotation() != glm::quat(1, 0, 0, 0), k.writes) << "the aiming arm";
    world.destroyImmediate(m.root);
    if (!k.attached) world.attachService<CameraDraws>(&draws);
  }
  draws.drawsNothing = false;
}

}  // namespace
