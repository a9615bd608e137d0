// The paused-time clip player: completion once, loops with events only in the first pass,
// paused time does not slow it, snapping and abandoning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_events.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/LegacyAnimator_EventReceiver.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "tests/support/game_world.h"

namespace {

// Gives a half-second clip that moves x from 0 to 1 and fires one event in the middle, at 0.25 s
// or 15 frames. The wrap text goes into the JSON as it is, so it must be a mode name the clip
// reader accepts.
engine::animation::AnimationClipPtr makeClip(const char* wrap) {
  engine::content::ContentReport report;
  std::string text = std::string(R"({"length": 0.5, "wrapMode": ")") + wrap + R"(",
      "curves": [{"property": "localPosition.x", "keys": [[0, 0], [0.5, 1]]}],
      "events": [{"time": 0.25, "function": "Event_3"}]})";
  auto c = engine::animation::AnimationClip::fromJson(nlohmann::json::parse(text), "panel_show", "t", report);
  EXPECT_TRUE(report.ok());
  return c;
}

struct PlayerWorld : hw::test::GameWorld {
  engine::GameObject* panel = world.createObject("panel");
  hw::LegacyAnimator_EventReceiver* receiver = panel->addComponent<hw::LegacyAnimator_EventReceiver>();
  hw::AnimateEvenWhenPaused* player = panel->addComponent<hw::AnimateEvenWhenPaused>();
  int events = 0, completions = 0;
  PlayerWorld() {
    hw::registerPresentationAnimTypes();
    // The delegate keeps this pointer, so a PlayerWorld must stay where it was built.
    receiver->onEvent3.add(engine::Delegate<void()>::lambda(nullptr, [this] { ++events; }));
  }
};

TEST(AnimateEvenWhenPaused, CompletesOnceAtNormalSpeedWhilePaused) {
  PlayerWorld w;
  // The pause is set through a static call, not on this world, so the test lifts it again at its
  // end.
  hw::Core::PauseGame(true);
  w.player->setClip(makeClip("once"));
  w.player->Play([&w] { ++w.completions; }, false);
  w.run(10);
  EXPECT_TRUE(w.player->isPlaying());
  // 40 frames in all, about 0.67 s, are past the clip's 0.5 s.
  w.run(30);
  EXPECT_FALSE(w.player->isPlaying());
  EXPECT_EQ(w.completions, 1);
  EXPECT_EQ(w.events, 1);
  EXPECT_FLOAT_EQ(w.panel->transform().localPosition().x, 1);
  // Jumping to the end after completion must repeat neither the callback nor the event.
  w.player->ToLastFrame_thenComplete(false);
  w.player->ToLastFrame_thenComplete(true);
  EXPECT_EQ(w.completions, 1);
  EXPECT_EQ(w.events, 1);
  hw::Core::PauseGame(false);
}

TEST(AnimateEvenWhenPaused, ALoopKeepsGoingWithEventsOnlyInTheFirstPass) {
  PlayerWorld w;
  w.player->setClip(makeClip("loop"));
  w.player->Play([&w] { ++w.completions; }, false);
  // 150 frames are 2.5 s, or five passes, yet the event and the completion each count once.
  w.run(150);
  EXPECT_TRUE(w.player->isPlaying());
  EXPECT_EQ(w.events, 1);
  EXPECT_EQ(w.completions, 1);
  w.player->ExitLooping_whenComplete();
  // Longer than one whole pass, so the current pass can finish wherever it stood. Leaving the loop
  // does not complete a second time.
  w.run(40);
  EXPECT_FALSE(w.player->isPlaying());
  EXPECT_EQ(w.completions, 1);
}

TEST(AnimateEvenWhenPaused, AbandonKeepsThePoseAndRunsNoCallbackAndPlayWithoutClipStoresOnly) {
  PlayerWorld w;
  w.player->Play([&w] { ++w.completions; }, false);
  EXPECT_FALSE(w.player->isPlaying());
  w.player->setClip(makeClip("once"));
  w.player->Play([&w] { ++w.completions; }, false);
  w.run(10);
  float x = w.panel->transform().localPosition().x;
  w.player->Abandon_Silent();
  w.run(40);
  EXPECT_EQ(w.completions, 0);
  EXPECT_FLOAT_EQ(w.panel->transform().localPosition().x, x);
}

TEST(AnimateEvenWhenPaused, PlaybackSpeedTwoHalvesTheDuration) {
  PlayerWorld w;
  w.player->setClip(makeClip("once"));
  w.player->setPlaybackSpeed(2);
  w.player->Play(nullptr, false);
  // At double speed the clip takes 0.25 s, or 15 frames. At normal speed it would need 30 and
  // still be playing here.
  w.run(17);
  EXPECT_FALSE(w.player->isPlaying());
}

}  // namespace
