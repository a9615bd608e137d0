// Play positions moved on without rendering: the same positions, bit for bit, as rendering's
// frame-by-frame additions, and a world whose device takes no blocks plays exactly like one that
// renders every block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/voice_position.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace {

using namespace engine::audio;

// The rule as rendering applies it, one output frame at a time.
bool frameByFrame(double& position, double step, int64_t outFrames, int64_t clipFrames, bool loop) {
  if (clipFrames <= 0) return false;
  const double end = double(clipFrames);
  for (int64_t f = 0; f < outFrames; ++f) {
    if (position >= end) {
      if (!loop) return false;
      position = std::fmod(position, end);
    }
    position += step;
  }
  return loop || position < end;
}

// Draws from raw 64-bit outputs only (no library distribution), so every platform sees the same cases.
struct Draw {
  std::mt19937_64 bits;
  explicit Draw(uint64_t seed) : bits(seed) {}
  uint64_t below(uint64_t n) { return bits() % n; }
  double unit() { return double(bits() >> 11) * 0x1p-53; }
};

// Steps as the mixer makes them (pitch times clip rate over output rate), tiny and zero ones,
// and odd multiples of powers of two, which fall halfway between spacings for some positions.
double drawStep(Draw& d) {
  static const int kRates[] = {8000, 22050, 44100, 48000, 96000};
  static const float kPitches[] = {0.0f, 1e-30f, 1e-9f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f, 2.0f, 3.7f, 4.0f};
  const double out = d.below(2) ? 48000.0 : 44100.0;
  switch (d.below(3)) {
    case 0:
      return double(kPitches[d.below(std::size(kPitches))]) * kRates[d.below(std::size(kRates))] / out;
    case 1:
      return double(float(4.0 * d.unit())) * kRates[d.below(std::size(kRates))] / out;
    default:
      return std::ldexp(double(2 * d.below(1u << 20) + 1), -int(20 + d.below(45)));
  }
}

TEST(VoicePosition, MovingOnInRunsGivesTheFrameByFramePositionsBitForBit) {
  int ended = 0, wrapped = 0;
  for (uint64_t seed : {16u, 17u, 18u}) {
    Draw d(seed);
    for (int c = 0; c < 300; ++c) {
      static const int64_t kShort[] = {1, 2, 3, 7, 800};
      const int64_t clip = d.below(4) ? int64_t(1 + d.below(300000)) : kShort[d.below(std::size(kShort))];
      const bool loop = d.below(2) == 0;
      const double step = drawStep(d);
      double start = 0;
      switch (d.below(4)) {
        case 0: start = 0; break;
        case 1: start = double(clip); break;
        case 2: start = double(clip) + 0.5; break;
        default: start = std::floor(d.unit() * double(clip) * 64) / 64; break;
      }
      double fast = start, slow = start;
      for (int block = 0; block < 40; ++block) {
        const int64_t frames = d.below(5) ? int64_t(d.below(1700)) : 0;
        const double before = slow;
        const bool playsFast = advanceVoicePosition(fast, step, frames, clip, loop);
        const bool playsSlow = frameByFrame(slow, step, frames, clip, loop);
        ASSERT_EQ(playsFast, playsSlow) << "seed " << seed << " case " << c << " block " << block;
        ASSERT_EQ(fast, slow) << "seed " << seed << " case " << c << " block " << block << " step " << step
                              << " clip " << clip << (loop ? " looping" : "");
        if (slow < before) ++wrapped;
        if (!playsSlow) {
          ++ended;
          break;
        }
      }
    }
  }
  // The cases reach the clip's end both ways, not only the middle of clips.
  EXPECT_GT(ended, 50);
  EXPECT_GT(wrapped, 50);
}

TEST(VoicePosition, HalfwayStepsAndStepsBelowTheSpacingFollowThePositionsRounding) {
  struct Case {
    double start, step;
  };
  // 1 + 2^-52 and 1 + 3 * 2^-53: each addition lands halfway between two neighbours near 1, and
  // which one it takes alternates with the position's last bit; 1e-300 at 1e5 changes nothing.
  const Case cases[] = {{1.0, 0x1p-53}, {1.0, 3 * 0x1p-53}, {1.5, 0x1p-52 + 0x1p-53}, {1e5, 1e-300}, {3.0, 0x1p-51}};
  for (const Case& c : cases) {
    double fast = c.start, slow = c.start;
    EXPECT_EQ(advanceVoicePosition(fast, c.step, 5000, 1 << 20, false), frameByFrame(slow, c.step, 5000, 1 << 20, false));
    EXPECT_EQ(fast, slow) << "start " << c.start << " step " << c.step;
  }
}

AudioClipPtr noise(uint64_t seed, int channels, int rate, int64_t frames) {
  Draw d(seed);
  std::vector<float> samples(size_t(frames) * size_t(channels));
  for (float& s : samples) s = float(d.unit() - 0.5);
  return std::make_shared<AudioClip>("noise", channels, rate, std::move(samples));
}

struct Stage {
  engine::World world;
  engine::FixedStepDriver driver{world};
  AudioSettings settings;
  NullAudioDevice* device = nullptr;
  std::unique_ptr<AudioSystem> system;
  std::vector<AudioSource*> sources;
  explicit Stage(NullAudioDevice::KeepBlocks keep) {
    auto d = std::make_unique<NullAudioDevice>(48000, 2, keep);
    device = d.get();
    system = std::make_unique<AudioSystem>(world, settings, std::move(d));
    for (int i = 0; i < 6; ++i) sources.push_back(world.createObject("speaker")->addComponent<AudioSource>());
  }
};

TEST(VoicePosition, AWorldWhoseDeviceTakesNoBlocksPlaysLikeOneThatRendersThem) {
  for (uint64_t seed : {16u, 17u, 18u}) {
    Stage heard(NullAudioDevice::KeepBlocks::Yes), unheard(NullAudioDevice::KeepBlocks::No);
    std::vector<AudioClipPtr> clips;
    for (int i = 0; i < 5; ++i)
      clips.push_back(noise(seed * 10 + i, 1 + i % 2, i % 2 ? 44100 : 22050, int64_t(300 + 9000 * i)));
    Draw d(seed);
    for (int frame = 0; frame < 600; ++frame) {
      // The same script on both: plays, one-shots, stops, pitch and loop changes, a source disabled.
      for (int action = 0; action < 2; ++action) {
        const size_t who = d.below(6), what = d.below(12);
        const AudioClipPtr clip = clips[d.below(clips.size())];
        const float pitch = float(0.25 + 3.0 * d.unit()), from = float(d.unit());
        for (Stage* s : {&heard, &unheard}) {
          AudioSource* src = s->sources[who];
          if (what == 0) src->setClip(clip);
          if (what == 1 && src->clip()) src->playFrom(from * src->clip()->length());
          if (what == 2 || what == 3) src->playOneShot(clip, 0.5f);
          if (what == 4) src->setPitch(pitch);
          if (what == 5) src->setLoop(!src->loop());
          if (what == 6 && frame % 5 == 0) src->stop();
          if (what == 7) src->gameObject().setActive(!src->gameObject().activeSelf());
          if (what == 8 && !src->isPlaying()) src->play();
        }
      }
      heard.driver.runFrame();
      unheard.driver.runFrame();
      for (size_t i = 0; i < heard.sources.size(); ++i) {
        ASSERT_EQ(heard.sources[i]->isPlaying(), unheard.sources[i]->isPlaying()) << "seed " << seed << " frame " << frame;
        ASSERT_EQ(heard.sources[i]->time(), unheard.sources[i]->time()) << "seed " << seed << " frame " << frame;
      }
    }
    EXPECT_TRUE(unheard.device->lastBlock().empty());
    EXPECT_EQ(heard.device->framesSubmitted(), unheard.device->framesSubmitted());
    // From here on both render: the voices sit at the same fractions of their frames.
    unheard.device->setKeepBlocks(NullAudioDevice::KeepBlocks::Yes);
    for (int frame = 0; frame < 3; ++frame) {
      heard.driver.runFrame();
      unheard.driver.runFrame();
      ASSERT_FALSE(heard.device->lastBlock().empty());
      EXPECT_EQ(heard.device->lastBlock(), unheard.device->lastBlock()) << "seed " << seed;
    }
  }
}

}  // namespace
