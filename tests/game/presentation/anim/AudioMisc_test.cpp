// The pitch rule: thresholds of each variation, no draw for dont_variate, unknown values ignored.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/presentation/anim/AudioMisc.h"

namespace {

using hw::AudioMisc;
using P = hw::PitchVariation;

struct PitchCase {
  P rule;
  float r;
  float pitch;
};

class PitchRule : public ::testing::TestWithParam<PitchCase> {};

// The number is passed in rather than drawn, so each threshold can be tested exactly and no seed
// matters.
TEST_P(PitchRule, GivesThePitchOfTheDrawnNumber) {
  EXPECT_FLOAT_EQ(AudioMisc::pitchFor(GetParam().rule, GetParam().r), GetParam().pitch);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PitchRule,
    ::testing::Values(
        PitchCase{P::variate_10_percent_up, 0, 1.0f}, PitchCase{P::variate_10_percent_up, 0.4999f, 1.0f},
        PitchCase{P::variate_10_percent_up, 0.5f, 1.1f}, PitchCase{P::variate_10_percent_up, 1, 1.1f},
        PitchCase{P::variate_10_percent_down, 0.4999f, 0.9f}, PitchCase{P::variate_10_percent_down, 0.5f, 1.0f},
        PitchCase{P::variate_20_percent_up, 0.4999f, 1.0f}, PitchCase{P::variate_20_percent_up, 0.5f, 1.2f},
        PitchCase{P::variate_20_percent_down, 0.4999f, 0.8f}, PitchCase{P::variate_20_percent_down, 0.5f, 1.0f},
        // Three-way rules switch at 0.333 and 0.667 exactly, not at thirds.
        PitchCase{P::variate_10_percent_up_down, 0, 0.9f}, PitchCase{P::variate_10_percent_up_down, 0.3329f, 0.9f},
        PitchCase{P::variate_10_percent_up_down, 0.333f, 1.0f}, PitchCase{P::variate_10_percent_up_down, 0.6669f, 1.0f},
        PitchCase{P::variate_10_percent_up_down, 0.667f, 1.1f}, PitchCase{P::variate_10_percent_up_down, 1, 1.1f},
        PitchCase{P::variate_20_percent_up_down, 0.3329f, 0.8f}, PitchCase{P::variate_20_percent_up_down, 0.5f, 1.0f},
        PitchCase{P::variate_20_percent_up_down, 0.667f, 1.2f}));

struct SourceWorld {
  engine::World world;
  // The initialiser uses world, so world has to stay declared above it.
  engine::audio::AudioSource* source = world.createObject("s")->addComponent<engine::audio::AudioSource>();
};

/// True when `fn` drew from the shared generator.
template <class F>
bool draws(F fn) {
  // With the same seed the first value is always the same. If fn took a number, next is the second
  // of the sequence and differs from the first one read after seeding again. The shared generator
  // is left reseeded, so a test that needs its own sequence must seed after this call.
  engine::Random::shared().seed(99);
  fn();
  float next = engine::Random::shared().value();
  engine::Random::shared().seed(99);
  return next != engine::Random::shared().value();
}

TEST(AudioMisc, DontVariateSetsOneWithoutDrawing) {
  SourceWorld w;
  // No rule gives 1.7, so any write to the pitch would show.
  w.source->setPitch(1.7f);
  EXPECT_FALSE(draws([&] { AudioMisc::setSourcesPitch_viaVariation(P::dont_variate, *w.source); }));
  EXPECT_EQ(w.source->pitch(), 1.0f);
}

TEST(AudioMisc, AnUnknownRuleLeavesThePitch) {
  SourceWorld w;
  w.source->setPitch(1.7f);
  AudioMisc::setSourcesPitch_viaVariation(static_cast<P>(7), *w.source);
  AudioMisc::setSourcesPitch_viaVariation(static_cast<P>(-1), *w.source);
  EXPECT_FLOAT_EQ(w.source->pitch(), 1.7f);
}

TEST(AudioMisc, AVariationDrawsOnceAndGivesOnlyItsPitches) {
  SourceWorld w;
  EXPECT_TRUE(draws([&] { AudioMisc::setSourcesPitch_viaVariation(P::variate_20_percent_up_down, *w.source); }));
  // 200 draws over three roughly equal ranges make a missing pitch practically impossible, and the
  // seed makes the outcome repeat.
  engine::Random::shared().seed(1);
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) {
    AudioMisc::setSourcesPitch_viaVariation(P::variate_20_percent_up_down, *w.source);
    seen.insert(w.source->pitch());
  }
  // The set compares floats exactly, so each pitch must be the very constant and not a sum that
  // rounds differently.
  EXPECT_EQ(seen, (std::set<float>{0.8f, 1.0f, 1.2f}));
}

}  // namespace
