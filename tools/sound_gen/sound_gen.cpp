// sound_gen: synthesises the game's short sound effects into 16-bit mono WAV files.
//   sound_gen <output folder>     (the content folder is content/audio)
// Every sound is made from a fixed seed, so the files are the same on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

struct Sound {
  const char* name;
  float seconds;
  std::function<float(float t, float u, std::mt19937& rng)> voice;  // t seconds, u = t / length
};

float env(float u, float attack, float decayPower) {
  float a = u < attack ? u / attack : 1.0f;
  return a * std::pow(1.0f - u, decayPower);
}
float noise(std::mt19937& rng) { return std::uniform_real_distribution<float>(-1, 1)(rng); }

std::vector<Sound> sounds() {
  return {
      {"ui_button_click", 0.06f,
       [](float t, float u, std::mt19937&) { return 0.6f * env(u, 0.05f, 3) * std::sin(2 * kPi * 1800 * t); }},
      {"ui_button_tap", 0.08f,
       [](float t, float u, std::mt19937&) {
         return 0.5f * env(u, 0.05f, 2) * std::sin(2 * kPi * (900 + 600 * u) * t);
       }},
      {"ui_toggle_on", 0.12f,
       [](float t, float u, std::mt19937&) {
         return 0.5f * env(u, 0.1f, 2) * std::sin(2 * kPi * (600 + 500 * u) * t);
       }},
      {"ui_toggle_off", 0.12f,
       [](float t, float u, std::mt19937&) {
         return 0.5f * env(u, 0.1f, 2) * std::sin(2 * kPi * (1100 - 500 * u) * t);
       }},
      {"ui_page_swipe", 0.25f,
       [](float, float u, std::mt19937& r) { return 0.3f * env(u, 0.3f, 1.5f) * noise(r) * (0.3f + u); }},
      {"hit_sword_1", 0.18f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.01f, 4) * (0.6f * noise(r) + 0.4f * std::sin(2 * kPi * 220 * t));
       }},
      {"hit_sword_2", 0.2f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.01f, 5) * (0.5f * noise(r) + 0.5f * std::sin(2 * kPi * 180 * t));
       }},
      {"hit_sword_3", 0.16f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.01f, 3) * (0.7f * noise(r) + 0.3f * std::sin(2 * kPi * 260 * t));
       }},
      {"hit_stomp", 0.4f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.02f, 2) * (0.8f * std::sin(2 * kPi * (90 - 50 * u) * t) + 0.2f * noise(r));
       }},
      {"monster_spawn", 0.7f,
       [](float t, float u, std::mt19937& r) {
         return 0.5f * env(u, 0.2f, 1) * (std::sin(2 * kPi * (120 + 80 * std::sin(12 * t)) * t) + 0.3f * noise(r));
       }},
      {"villager_spawn", 0.5f,
       [](float t, float u, std::mt19937&) {
         return 0.4f * env(u, 0.1f, 1.5f) * (std::sin(2 * kPi * 660 * t) + 0.5f * std::sin(2 * kPi * 990 * t));
       }},
      {"coin_pickup", 0.25f,
       [](float t, float u, std::mt19937&) {
         return 0.4f * env(u, 0.02f, 2) * std::sin(2 * kPi * (u < 0.3f ? 1320 : 1760) * t);
       }},
      {"death_fall", 0.6f,
       [](float t, float u, std::mt19937& r) {
         return 0.6f * env(u, 0.05f, 1.5f) * (std::sin(2 * kPi * (200 - 150 * u) * t) + 0.3f * noise(r));
       }},
      {"ambience_wind", 4.0f,
       [low = 0.0f](float t, float, std::mt19937& r) mutable {
         low += 0.02f * (noise(r) - low);
         float edge = std::min(1.0f, std::min(t, 4.0f - t) / 0.5f);  // loops without a click
         return 0.5f * edge * low * (0.7f + 0.3f * std::sin(2 * kPi * 0.25f * t));
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_gen <output folder>\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int written = 0;
  for (const Sound& s : sounds()) {
    std::mt19937 rng(0x5EED);
    int n = int(s.seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) samples[size_t(i)] = s.voice(float(i) / kRate, float(i) / float(n), rng);
    auto bytes = engine::audio::encodeWav16(samples, 1, kRate);
    std::ofstream f(out / (std::string(s.name) + ".wav"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "sound_gen: cannot write %s\n", (out / s.name).string().c_str());
      return 1;
    }
    ++written;
  }
  std::printf("sound_gen: %d sounds written to %s\n", written, out.string().c_str());
  return 0;
}
