// The mixer through the null device: pitch by resampling, volumes, one-shots, looping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace {

using namespace engine::audio;

// A constant level instead of a wave, so the output peak is that level times the volumes at
// whatever position or pitch the block is taken. The frame count is cut to a whole number: 0.1 s
// at 44100 Hz is 4410 frames.
AudioClipPtr tone(float seconds, float level = 0.5f, int rate = 44100) {
  return std::make_shared<AudioClip>("tone", 1, rate, std::vector<float>(size_t(seconds * rate), level));
}

// The system works on the world and the settings, so both are declared before it and destroyed
// after it. Changes a test makes to settings take effect in the next frame.
struct MixerWorld {
  engine::World world;
  engine::FixedStepDriver driver{world};
  AudioSettings settings;
  NullAudioDevice* device = nullptr;
  std::unique_ptr<AudioSystem> system;
  MixerWorld() {
    auto d = std::make_unique<NullAudioDevice>(48000, 2);
    // The raw pointer is taken before the move empties d. The system owns the device, so the
    // pointer is good only as long as the system lives.
    device = d.get();
    system = std::make_unique<AudioSystem>(world, settings, std::move(d));
  }
  AudioSource* source() { return world.createObject("speaker")->addComponent<AudioSource>(); }
};

TEST(AudioMixer, AClipAtPitchTwoEndsInHalfItsLength) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    MixerWorld w;
    AudioSource* s = w.source();
    s->setClip(tone(1.0f));
    s->setPitch(pitch);
    s->play();
    double expected = 1.0 / pitch;
    // Stops 0.05 s before the expected end, and the second run goes 0.05 s past it, so an end that
    // comes clearly early or late fails.
    w.driver.runFor(expected - 0.05);
    EXPECT_TRUE(s->isPlaying()) << "pitch " << pitch;
    // time() is in seconds of the clip, not of the world: at pitch 2 the clip should last 0.5 s,
    // and after 0.45 s the position is 0.9.
    EXPECT_NEAR(s->time(), (expected - 0.05) * pitch, 0.02) << "pitch " << pitch;
    w.driver.runFor(0.1);
    EXPECT_FALSE(s->isPlaying()) << "pitch " << pitch;
  }
}

TEST(AudioMixer, PitchResamplesTheWaveformAndAMonoClipFillsBothChannels) {
  MixerWorld w;  // 48 kHz stereo out
  std::vector<float> ramp(48000);
  // The value tells the position it came from: being one frame off changes it by 1/48000 (about
  // 2e-5), well above the 1e-6 tolerance used below.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 48000.0f;
  AudioSource* s = w.source();
  s->setClip(std::make_shared<AudioClip>("ramp", 1, 24000, ramp));  // half the output rate
  s->setPitch(2);                                                   // so one clip frame per output frame
  s->play();
  w.driver.runFrame();
  const std::vector<float>& block = w.device->lastBlock();
  // The loop reads 100 interleaved stereo frames, which is 200 floats; a shorter block would be
  // read past its end.
  ASSERT_GE(block.size(), 200u);
  for (size_t f = 0; f < 100; ++f) {
    EXPECT_NEAR(block[2 * f], ramp[f], 1e-6) << "frame " << f;
    EXPECT_EQ(block[2 * f], block[2 * f + 1]) << "frame " << f;
  }
}

TEST(AudioMixer, MasterVolumeAndSourceVolumeScaleTheOutput) {
  MixerWorld w;
  AudioSource* s = w.source();
  s->setClip(tone(2.0f, 0.5f));
  s->setLoop(true);
  s->play();
  w.driver.runFrame();
  EXPECT_NEAR(w.device->lastPeak(), 0.5f, 1e-4);
  // The two volumes multiply: 0.5 * 0.5 gives 0.25 here, and the source's own 0.5 then brings it
  // to 0.125.
  w.settings.masterVolume = 0.5f;
  w.driver.runFrame();
  EXPECT_NEAR(w.device->lastPeak(), 0.25f, 1e-4);
  s->setVolume(0.5f);
  w.driver.runFrame();
  EXPECT_NEAR(w.device->lastPeak(), 0.125f, 1e-4);
  w.settings.masterVolume = 0;
  w.driver.runFrame();
  EXPECT_EQ(w.device->lastPeak(), 0.0f);
}

TEST(AudioMixer, PositionsAdvanceInRealTimeWhateverTheTimeScale) {
  MixerWorld w;
  // If positions followed the scaled clock, half a second of running would move the clip by only
  // 0.00005 s.
  w.world.clock().timeScale = 0.0001f;
  AudioSource* s = w.source();
  s->setClip(tone(1.0f));
  s->play();
  w.driver.runFor(0.5);
  EXPECT_NEAR(s->time(), 0.5f, 0.02);
}

TEST(AudioMixer, LoopingKeepsPlayingAndOneShotsEndOnTheirOwn) {
  MixerWorld w;
  AudioSource* s = w.source();
  s->setClip(tone(0.2f));
  s->setLoop(true);
  s->play();
  // The one-shot is added to the looping clip on the same source and does not replace it: 0.5 +
  // 0.25 gives the 0.75 peak.
  s->playOneShot(tone(0.1f, 0.25f));
  w.driver.runFor(0.05);
  EXPECT_NEAR(w.device->lastPeak(), 0.75f, 1e-4);
  // At 0.55 s the 0.1 s one-shot is over and the 0.2 s clip has wrapped more than once, so the
  // peak falls back to the loop's 0.5.
  w.driver.runFor(0.5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(w.device->lastPeak(), 0.5f, 1e-4);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioMixer, ADestroyedSourceIsDroppedAndASourceAddedLaterIsMixed) {
  MixerWorld w;
  AudioSource* a = w.source();
  a->setClip(tone(1.0f));
  a->play();
  // The pointer a is not used after this; only the device's silence shows that the source is gone
  // from the mix.
  w.world.destroy(&a->gameObject());
  w.driver.runFrame();
  EXPECT_EQ(w.device->lastPeak(), 0.0f);
  // This source is created after the system has already run a frame, so the mixer has to pick up
  // sources that were not there at its start.
  AudioSource* b = w.source();
  b->setClip(tone(1.0f, 0.3f));
  b->playFrom(0.5f);
  w.driver.runFrame();
  EXPECT_NEAR(w.device->lastPeak(), 0.3f, 1e-4);
  // One frame lasts 1/60 s, so starting at 0.5 the position ends near 0.517.
  EXPECT_NEAR(b->time(), 0.5f + 1.0f / 60, 0.002);
}

TEST(AudioMixer, PlayWithoutAClipPlaysNothing) {
  MixerWorld w;
  AudioSource* s = w.source();
  s->play();
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
