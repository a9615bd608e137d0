// The clip player: named clips from content, play, cross-fades by weight, wrapping, clips that play
// once, clip events, unknown names and game time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/animation_events.h"
#include "engine/animation/clip_player.h"
#include "engine/animation/clip_refs.h"
#include "engine/content/asset_warmup.h"
#include "engine/content/object_tree.h"
#include "engine/core/lookup_counts.h"
#include "engine/animation/register_animation.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using namespace engine::animation;

class SwingListener : public engine::Component {
 public:
  int hits = 0;
  void On_SwingHit() { ++hits; }
};

// The content clips used: "knight_idle" (loop, 2 s: Body y 1 -> 1.04 at 1 s -> 1), "knight_walk"
// (loop, 0.8 s: Body y 1 -> 1.08 at 0.2 s), "death_fall" (once, 1.2 s: Body y 1 -> 0.3 at 0.8 s),
// "knight_swing" (once, 0.6 s, the event On_SwingHit at 0.3 s).
class ClipPlayerTest : public ::testing::Test {
 protected:
  ClipPlayerTest() {
    registerAnimationTypes();
    static bool registered = false;
    if (!registered) {
      auto& info =
          engine::TypeRegistry::instance().add<SwingListener, engine::Component>("SwingListener_ClipTest", "Tests");
      addEventOperation<SwingListener>(info, "On_SwingHit", &SwingListener::On_SwingHit);
      registered = true;
    }
    root = world.createObject("Model");
    body = world.createObject("Body", root);
    listener = root->addComponent<SwingListener>();
    player = root->addComponent<ClipPlayer>();
    for (const char* n : {"knight_idle", "knight_walk", "death_fall", "knight_swing"})
      player->clips.emplace_back(std::string(n));
  }
  float bodyY() const { return body->transform().localPosition().y; }

  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* root = nullptr;
  engine::GameObject* body = nullptr;
  SwingListener* listener = nullptr;
  ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, PlayAppliesTheFirstFrameAndLoopingClipsWrap) {
  ASSERT_TRUE(player->play("knight_walk"));
  EXPECT_FLOAT_EQ(bodyY(), 1);
  player->advance(0.2f);
  EXPECT_NEAR(bodyY(), 1.08f, 1e-4f);
  player->advance(0.8f);  // one whole pass later: the same spot
  EXPECT_NEAR(bodyY(), 1.08f, 1e-4f);
  EXPECT_NEAR(player->time("knight_walk"), 0.2f, 1e-4f);
  EXPECT_TRUE(player->isPlaying("knight_walk"));
}

TEST_F(ClipPlayerTest, CrossFadeBlendsByWeightAndStopsTheClipFadedOut) {
  ASSERT_TRUE(player->play("knight_idle"));
  player->advance(0.8f);
  ASSERT_TRUE(player->crossFade("knight_walk", 0.2f));
  EXPECT_EQ(player->playingClipName(), "knight_walk");
  player->advance(0.1f);
  EXPECT_NEAR(player->weight("knight_idle"), 0.5f, 1e-4f);
  EXPECT_NEAR(player->weight("knight_walk"), 0.5f, 1e-4f);
  // Idle at 0.9 s and walk at 0.1 s, at equal weights: the pose is the mean of the two.
  Pose idle, walk;
  player->find("knight_idle")->sample(0.9f, idle);
  player->find("knight_walk")->sample(0.1f, walk);
  ASSERT_FALSE(idle.empty());
  ASSERT_FALSE(walk.empty());
  EXPECT_NEAR(bodyY(), 0.5f * idle[0].value + 0.5f * walk[0].value, 1e-4f);
  EXPECT_GT(std::abs(idle[0].value - walk[0].value), 1e-3f);  // the two clips differ there
  player->advance(0.1f);
  EXPECT_FLOAT_EQ(player->weight("knight_walk"), 1);
  EXPECT_FALSE(player->isPlaying("knight_idle"));
  EXPECT_NEAR(bodyY(), 1.08f, 1e-4f);  // walk alone at 0.2 s
}

TEST_F(ClipPlayerTest, CrossFadingToThePlayingClipKeepsItsTimeAndAStoppedClipStartsAtZero) {
  player->play("knight_idle");
  player->advance(0.5f);
  player->crossFade("knight_idle", 0.2f);
  EXPECT_NEAR(player->time("knight_idle"), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(player->weight("knight_idle"), 1);
  player->crossFade("knight_walk", 0.2f);
  EXPECT_FLOAT_EQ(player->time("knight_walk"), 0);
  EXPECT_FLOAT_EQ(player->weight("knight_walk"), 0);
}

TEST_F(ClipPlayerTest, AClipPlayedOnceHoldsItsLastFrameAndStops) {
  player->play("death_fall");
  player->advance(0.5f);
  EXPECT_TRUE(player->isPlaying());
  player->advance(2);
  EXPECT_FALSE(player->isPlaying("death_fall"));
  EXPECT_NEAR(bodyY(), 0.3f, 1e-4f);
  player->advance(1);
  EXPECT_NEAR(bodyY(), 0.3f, 1e-4f);
}

TEST_F(ClipPlayerTest, EventsFireOnceWhenTheirTimeIsCrossed) {
  player->play("knight_swing");
  player->advance(0.2f);
  EXPECT_EQ(listener->hits, 0);
  player->advance(0.2f);
  EXPECT_EQ(listener->hits, 1);
  player->advance(1);
  EXPECT_EQ(listener->hits, 1);
}

TEST_F(ClipPlayerTest, UnknownNamesLogOnceAndChangeNothing) {
  player->play("knight_idle");
  engine::LogCapture capture;
  EXPECT_FALSE(player->play("no such clip"));
  EXPECT_FALSE(player->crossFade("no such clip", 0.2f));
  EXPECT_EQ(capture.count("no clip named \"no such clip\""), 1);
  EXPECT_TRUE(player->isPlaying("knight_idle"));
}

TEST_F(ClipPlayerTest, FramesAdvanceItInGameTimeSoAPausedGameHoldsIt) {
  player->play("knight_idle");
  driver.runFrames(30);
  EXPECT_NEAR(player->time("knight_idle"), 0.5f, 1e-3f);
  world.clock().timeScale = 0;
  driver.runFrames(30);
  EXPECT_NEAR(player->time("knight_idle"), 0.5f, 1e-3f);
}

TEST_F(ClipPlayerTest, AnInstantCrossFadeSwitchesAtOnce) {
  player->play("knight_idle");
  player->advance(1);
  player->crossFade("knight_walk", 0);
  EXPECT_FALSE(player->isPlaying("knight_idle"));
  EXPECT_FLOAT_EQ(player->weight("knight_walk"), 1);
  EXPECT_FLOAT_EQ(bodyY(), 1);
}

}  // namespace

namespace {

TEST_F(ClipPlayerTest, ClipsComeFromTheReferencesKeptByACopysPlanWithoutALookUp) {
  // A copy built from a plan: its references hold what the plan resolved (the clips cached by the
  // original's first play), so its first play looks no clip up; a cleared cache is followed.
  engine::content::AssetWarmup::setResolver(AnimationClip::kAssetKind, &keepCachedClip);
  ASSERT_TRUE(player->play("knight_walk"));
  for (int round = 0; round < 2; ++round) {
    engine::GameObject* copy = engine::content::instantiateCopy(world, root);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getComponent<ClipPlayer>();
    const uint64_t before = engine::lookupCount(engine::LookupKind::AnimationClip);
    ASSERT_TRUE(copied->play("death_fall"));
    EXPECT_EQ(engine::lookupCount(engine::LookupKind::AnimationClip) - before, round == 0 ? 0u : 4u) << round;
    EXPECT_EQ(copied->find("death_fall"), AnimationClips::load("death_fall").get()) << round;
    AnimationClips::clearCache();
  }
  engine::content::AssetWarmup::setResolver(AnimationClip::kAssetKind, nullptr);
}

}  // namespace
