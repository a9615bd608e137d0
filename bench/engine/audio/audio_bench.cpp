// Mixing cost: 32 looping sources (mono and stereo clips at 44.1 kHz, pitches 0.5 to 2, so every
// voice is resampled) into one 1/60 s block of 48 kHz stereo. BM_Skip32SourcesOneFrame: the same
// sources moved on by one block for a device that takes no samples (the headless runner's).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace {

using namespace engine::audio;

AudioClipPtr tone(int channels, float hz) {
  const int rate = 44100;
  std::vector<float> samples(size_t(rate) * 2 * channels);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.2f * std::sin(6.2831853f * hz * float(i / channels) / rate);
  return std::make_shared<AudioClip>("tone", channels, rate, std::move(samples));
}

struct Band {
  engine::World world;
  AudioSettings settings;
  AudioSystem system{world, settings, std::make_unique<NullAudioDevice>(48000, 2)};
  explicit Band(int sources) {
    for (int i = 0; i < sources; ++i) {
      auto* s = world.createObject("speaker")->addComponent<AudioSource>();
      s->setClip(tone(1 + i % 2, 220.0f + 20.0f * i));
      s->setPitch(0.5f + 1.5f * float(i) / float(sources));
      s->setLoop(true);
      s->setVolume(0.5f);
      s->play();
    }
  }
};

void BM_Mix32SourcesOneFrame(benchmark::State& state) {
  Band band(int(state.range(0)));
  std::vector<float> block(800 * 2);  // 1/60 s at 48 kHz, stereo
  for (auto _ : state) {
    band.system.mixer().mix(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["voices"] = double(band.system.mixer().sourceCount());
}
BENCHMARK(BM_Mix32SourcesOneFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_Skip32SourcesOneFrame(benchmark::State& state) {
  Band band(int(state.range(0)));
  for (auto _ : state) {
    band.system.mixer().skip(800);  // 1/60 s at 48 kHz
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["voices"] = double(band.system.mixer().sourceCount());
}
BENCHMARK(BM_Skip32SourcesOneFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
