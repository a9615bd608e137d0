// The cross-fader: source alternation, two cross-fades in one frame, the fading stop, paused time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "game/foundation/Core.h"
#include "game/presentation/anim/DoubleAudioSource.h"
#include "tests/support/game_world.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::AudioClipPtr;
using hw::PitchVariation;

// Runs a cross-fader in a simulated game world and checks which of its two sources holds a clip,
// how loud that source is and when playback ends. Tests start or stop fades on the fader, advance
// the world by whole frames, 60 to the second, and then read the sources, because the ramps move
// as frames pass. Clips are built in memory from a constant sample value and the audio system sits
// on a null device, so nothing depends on sound hardware.
AudioClipPtr clip(float seconds) {
  return std::make_shared<AudioClip>("c", 1, 8000, std::vector<float>(size_t(seconds * 8000), 0.5f));
}

struct FaderWorld : hw::test::GameWorld {
  engine::audio::AudioSettings settings;
  // Members are built in the order they are declared: the system takes the settings and the base's
  // world, and the fader component is added once the system exists.
  engine::audio::AudioSystem audio{world, settings, std::make_unique<engine::audio::NullAudioDevice>()};
  hw::DoubleAudioSource* fader = world.createObject("music")->addComponent<hw::DoubleAudioSource>();
};

TEST(DoubleAudioSource, TheFirstClipPlaysOnSourceOneTheSecondOnSourceZero) {
  FaderWorld w;
  ASSERT_TRUE(w.fader->source0() && w.fader->source1());
  AudioClipPtr a = clip(2), b = clip(2);
  w.fader->CrossFade(a, 1, 0.5f, 0, PitchVariation::dont_variate);
  EXPECT_EQ(w.fader->source1()->clip(), a);
  w.run(60);
  EXPECT_FLOAT_EQ(w.fader->source1()->volume(), 1);
  w.fader->CrossFade(b, 0.8f, 0.5f, 0, PitchVariation::dont_variate);
  EXPECT_EQ(w.fader->source0()->clip(), b);
  w.run(40);
  EXPECT_FLOAT_EQ(w.fader->source0()->volume(), 0.8f);
  EXPECT_FLOAT_EQ(w.fader->source1()->volume(), 0);
}

TEST(DoubleAudioSource, TwoCrossFadesInOneFrameLeaveTheFirstClipSilent) {
  FaderWorld w;
  AudioClipPtr a = clip(2), b = clip(2);
  w.fader->CrossFade(a, 1, 0.25f, 0, PitchVariation::dont_variate);
  w.fader->CrossFade(b, 1, 0.25f, 0, PitchVariation::dont_variate);
  // The peak over 30 frames is kept, twice the 0.25 s fade, so even a short blip of the first clip
  // would show.
  float loudestA = 0;
  for (int i = 0; i < 30; ++i) {
    w.run();
    loudestA = std::max(loudestA, w.fader->source1()->volume());
  }
  EXPECT_EQ(loudestA, 0);
  EXPECT_FLOAT_EQ(w.fader->source0()->volume(), 1);
}

TEST(DoubleAudioSource, ADelayHoldsBackTheRampsButNotTheClip) {
  FaderWorld w;
  w.fader->CrossFade(clip(2), 1, 0, 0.5f, PitchVariation::dont_variate);
  EXPECT_TRUE(w.fader->source1()->isPlaying());
  // 20 frames are about 0.33 s, still inside the 0.5 s delay; 15 more make about 0.58 s, and a
  // fade of zero length then jumps straight to full volume.
  w.run(20);
  EXPECT_EQ(w.fader->source1()->volume(), 0);
  w.run(15);
  EXPECT_EQ(w.fader->source1()->volume(), 1);
}

TEST(DoubleAudioSource, TheFadingStopFadesThenSilencesAndAZeroStopIsInstant) {
  FaderWorld w;
  w.fader->CrossFade(clip(5), 1, 0, 0, PitchVariation::dont_variate);
  w.run();
  w.fader->Stop(0.5f);
  // 15 frames are 0.25 s, half of the fade, so the volume is near 0.5; 20 more pass its end.
  w.run(15);
  float mid = w.fader->source1()->volume();
  EXPECT_GT(mid, 0.3f);
  EXPECT_LT(mid, 0.7f);
  EXPECT_TRUE(w.fader->isPlaying());
  w.run(20);
  EXPECT_FALSE(w.fader->isPlaying());
  w.fader->CrossFade(clip(5), 1, 0, 0, PitchVariation::dont_variate);
  EXPECT_TRUE(w.fader->isPlaying());
  w.fader->Stop(0);
  EXPECT_FALSE(w.fader->isPlaying());
}

TEST(DoubleAudioSource, FadesCrawlWhileTheGameIsPaused) {
  FaderWorld w;
  hw::Core::PauseGame(true);
  w.fader->CrossFade(clip(5), 1, 1, 0, PitchVariation::dont_variate);
  w.run(60);
  EXPECT_LT(w.fader->source1()->volume(), 0.01f);
  // The pause is set by a static call and not through w, so the test lifts it itself.
  hw::Core::PauseGame(false);
}

TEST(DoubleAudioSource, AChainPlaysItsClipsInTurnAndAMaxVolumeAboveOneIsClamped) {
  FaderWorld w;
  AudioClipPtr a = clip(0.5f), b = clip(0.5f);
  w.fader->CrossFadeChain({a, b}, 3, 0, {});
  EXPECT_EQ(w.fader->source1()->clip(), a);
  w.run(2);
  EXPECT_FLOAT_EQ(w.fader->source1()->volume(), 1);
  // Each clip lasts 30 frames; after 34 in total the first has ended and the second sits on the
  // other source.
  w.run(32);
  EXPECT_EQ(w.fader->source0()->clip(), b);
}

}  // namespace
