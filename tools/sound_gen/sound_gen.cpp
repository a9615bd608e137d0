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
      // The welcome logo's chime: four bell notes rising (C, E, G, high C), each a struck partial
      // set decaying on its own, the last one held.
      {"ui_logo_chime", 2.2f,
       [](float t, float, std::mt19937&) {
         const float starts[4] = {0.0f, 0.18f, 0.36f, 0.58f};
         const float freqs[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
         float v = 0;
         for (int i = 0; i < 4; ++i) {
           const float d = t - starts[i];
           if (d < 0) continue;
           const float decay = std::exp(-d * (i == 3 ? 2.2f : 4.0f));
           const float attack = d < 0.006f ? d / 0.006f : 1.0f;
           const float f = freqs[i];
           v += 0.22f * attack * decay *
                (std::sin(2 * kPi * f * d) + 0.35f * std::sin(2 * kPi * 2.76f * f * d) * std::exp(-d * 6) +
                 0.2f * std::sin(2 * kPi * 0.5f * f * d));
         }
         const float tail = t > 2.0f ? (2.2f - t) / 0.2f : 1.0f;
         return v * tail;
       }},
      {"ui_button_click", 0.06f,
       [](float t, float u, std::mt19937&) { return 0.6f * env(u, 0.05f, 3) * std::sin(2 * kPi * 1800 * t); }},
      {"ui_button_tap", 0.08f,
       [](float t, float u, std::mt19937&) {
         return 0.5f * env(u, 0.05f, 2) * std::sin(2 * kPi * (900 + 600 * u) * t);
       }},
      // An ability card bought an upgrade stage: two quick rising notes with a bright shimmer.
      {"ability_upgraded", 0.45f,
       [](float t, float, std::mt19937&) {
         float v = 0;
         const float starts[2] = {0.0f, 0.11f};
         const float freqs[2] = {659.25f, 987.77f};
         for (int i = 0; i < 2; ++i) {
           const float d = t - starts[i];
           if (d < 0) continue;
           const float a = (d < 0.005f ? d / 0.005f : 1.0f) * std::exp(-d * 7.0f);
           v += 0.3f * a * (std::sin(2 * kPi * freqs[i] * d) + 0.25f * std::sin(2 * kPi * 3 * freqs[i] * d));
         }
         return v;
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
      // Two more swipes for the pages' random set: a shorter, brighter brush (noise less smoothed)
      // and a longer, softer one with a low whoosh under it.
      {"ui_page_swipe_2", 0.2f,
       [last = 0.0f](float, float u, std::mt19937& r) mutable {
         last = 0.35f * last + 0.65f * noise(r);
         return 0.28f * env(u, 0.4f, 2.0f) * last * (0.4f + u);
       }},
      {"ui_page_swipe_3", 0.32f,
       [low = 0.0f](float t, float u, std::mt19937& r) mutable {
         low += 0.15f * (noise(r) - low);
         return 0.3f * env(u, 0.25f, 1.2f) * (0.7f * low + 0.3f * std::sin(2 * kPi * (90 + 60 * u) * t));
       }},
      // The crafting table: the reagents drawn into the combiner (a falling, filtered rush) and the
      // made token coming out (two bright notes, a fifth apart, over a short shimmer).
      {"craft_consume", 0.45f,
       [low = 0.0f](float t, float u, std::mt19937& r) mutable {
         low += (0.05f + 0.25f * (1 - u)) * (noise(r) - low);
         return 0.35f * env(u, 0.15f, 1.6f) * (0.7f * low + 0.3f * std::sin(2 * kPi * (420 - 260 * u) * t));
       }},
      {"craft_produce", 0.7f,
       [](float t, float u, std::mt19937& r) {
         const float a = std::sin(2 * kPi * 880 * t), b = t > 0.12f ? std::sin(2 * kPi * 1318.5f * t) : 0.0f;
         return 0.3f * env(u, 0.02f, 2.5f) * (0.55f * a + 0.45f * b) + 0.04f * env(u, 0.05f, 4) * noise(r);
       }},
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
      // The knight's abilities.
      {"abil_rapid_punch", 0.45f,
       [](float t, float u, std::mt19937& r) {
         // Five quick thuds: each a falling low tone with a slap of noise.
         float k = std::fmod(u * 5, 1.0f);
         return 0.8f * std::pow(1 - k, 6.0f) * (0.6f * std::sin(2 * kPi * (140 - 60 * k) * t) + 0.4f * noise(r)) *
                (1 - 0.5f * u);
       }},
      {"abil_denial_stomp", 0.6f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.01f, 2.5f) * (0.85f * std::sin(2 * kPi * (70 - 35 * u) * t) + 0.35f * noise(r) * (1 - u));
       }},
      {"abil_peer_pressure", 0.7f,
       [](float t, float u, std::mt19937&) {
         // A rising, wavering hum of three voices.
         float f = 220 + 160 * u;
         return 0.35f * env(u, 0.15f, 1.2f) *
                (std::sin(2 * kPi * f * t) + 0.6f * std::sin(2 * kPi * f * 1.5f * t + 2 * std::sin(30 * t)) +
                 0.4f * std::sin(2 * kPi * f * 2.02f * t));
       }},
      {"abil_group_strike", 0.35f,
       [](float t, float u, std::mt19937& r) {
         return env(u, 0.005f, 3) * (0.5f * std::sin(2 * kPi * 520 * t) + 0.3f * std::sin(2 * kPi * 1310 * t) +
                                     0.4f * noise(r) * (1 - u));
       }},
      {"abil_apathy", 0.8f,
       [](float t, float u, std::mt19937& r) {
         // A falling, breathy sigh.
         return 0.4f * env(u, 0.2f, 1.5f) * (0.5f * std::sin(2 * kPi * (300 - 180 * u) * t) + 0.5f * noise(r) * 0.6f);
       }},
      {"abil_rhythm_of_fury", 0.5f,
       [](float t, float u, std::mt19937& r) {
         // A whirling swoosh: noise swept by a fast tremolo.
         return 0.5f * env(u, 0.1f, 1.5f) * noise(r) * (0.5f + 0.5f * std::sin(2 * kPi * (8 + 20 * u) * t));
       }},
      {"abil_cold_reproach", 0.55f,
       [](float t, float u, std::mt19937& r) {
         // An icy hiss over a high glassy tone.
         return 0.4f * env(u, 0.03f, 2) * (0.5f * noise(r) * u + 0.6f * std::sin(2 * kPi * (1760 - 400 * u) * t));
       }},
      {"abil_calming_star", 0.9f,
       [](float t, float u, std::mt19937&) {
         // A soft major chime.
         return 0.3f * env(u, 0.02f, 1.8f) *
                (std::sin(2 * kPi * 660 * t) + 0.7f * std::sin(2 * kPi * 830 * t) + 0.5f * std::sin(2 * kPi * 990 * t));
       }},
      {"abil_future_hopes", 1.1f,
       [](float t, float u, std::mt19937&) {
         // Rising bell notes: three steps up.
         float f = u < 0.33f ? 523 : (u < 0.66f ? 659 : 784);
         return 0.32f * env(u, 0.05f, 1.2f) * (std::sin(2 * kPi * f * t) + 0.3f * std::sin(2 * kPi * 2 * f * t));
       }},
      {"abil_good_manners", 0.5f,
       [](float t, float u, std::mt19937& r) {
         // A stern knock and a short bell.
         return env(u, 0.005f, 2.5f) * (0.5f * std::sin(2 * kPi * 440 * t) + 0.25f * std::sin(2 * kPi * 1100 * t) +
                                        0.3f * noise(r) * std::pow(1 - u, 8.0f));
       }},
      {"abil_shield_block", 0.8f,
       [](float t, float u, std::mt19937& r) {
         // A deep shimmering hum as the dome rises.
         return 0.45f * env(u, 0.2f, 1.2f) *
                (std::sin(2 * kPi * 110 * t) + 0.5f * std::sin(2 * kPi * 220.5f * t) + 0.15f * noise(r));
       }},
      // Monster voices: a hit grunt and an attack line for each of the seven kinds.
      {"skeleton_rattle", 0.35f,
       [](float t, float u, std::mt19937& r) {
         const float clack = std::sin(2 * kPi * 28 * t) > 0.6f ? 1.0f : 0.2f;  // bones knocking
         return 0.5f * env(u, 0.02f, 1.5f) * clack * (0.6f * noise(r) + 0.4f * std::sin(2 * kPi * 900 * t));
       }},
      {"skeleton_hiss", 0.4f,
       [](float t, float u, std::mt19937& r) {
         return 0.4f * env(u, 0.15f, 1.2f) * (0.8f * noise(r) + 0.2f * std::sin(2 * kPi * 320 * t));
       }},
      {"orc_grunt", 0.3f,
       [](float t, float u, std::mt19937& r) {
         const float f = 110 - 30 * u;
         return 0.6f * env(u, 0.05f, 1.5f) *
                (std::sin(2 * kPi * f * t) + 0.5f * std::sin(2 * kPi * 2 * f * t) + 0.2f * noise(r));
       }},
      {"orc_shout", 0.45f,
       [](float t, float u, std::mt19937& r) {
         const float f = 150 + 40 * std::sin(kPi * u);
         return 0.5f * env(u, 0.1f, 1.0f) *
                (std::sin(2 * kPi * f * t) + 0.6f * std::sin(2 * kPi * 3 * f * t) + 0.15f * noise(r));
       }},
      {"enchanter_chant", 0.6f,
       [](float t, float u, std::mt19937&) {
         const float f = 330 + 30 * std::sin(2 * kPi * 6 * t);  // a wavering, hollow voice
         return 0.35f * env(u, 0.2f, 1.0f) * (std::sin(2 * kPi * f * t) + 0.5f * std::sin(2 * kPi * 1.5f * f * t));
       }},
      {"enchanter_gasp", 0.25f,
       [](float t, float u, std::mt19937& r) {
         return 0.4f * env(u, 0.05f, 2) * (0.5f * noise(r) + 0.5f * std::sin(2 * kPi * (500 - 200 * u) * t));
       }},
      {"stump_creak", 0.5f,
       [](float t, float u, std::mt19937& r) {
         const float f = 70 + 25 * std::sin(2 * kPi * 3 * t);  // creaking wood
         return 0.5f * env(u, 0.1f, 1.2f) * (std::sin(2 * kPi * f * t) * (0.7f + 0.3f * noise(r)));
       }},
      {"stump_crack", 0.2f,
       [](float t, float u, std::mt19937& r) {
         return 0.6f * env(u, 0.005f, 4) * (0.8f * noise(r) + 0.2f * std::sin(2 * kPi * 140 * t));
       }},
      {"beetle_click", 0.2f,
       [](float t, float u, std::mt19937& r) {
         const float click = std::fmod(t, 0.05f) < 0.008f ? 1.0f : 0.0f;
         return 0.6f * env(u, 0.01f, 1) * click * (0.5f * noise(r) + 0.5f * std::sin(2 * kPi * 2400 * t));
       }},
      {"beetle_puff", 0.5f,
       [](float, float u, std::mt19937& r) { return 0.35f * env(u, 0.3f, 1.5f) * noise(r); }},
      {"toad_croak", 0.35f,
       [](float t, float u, std::mt19937&) {
         const float f = 95 + 20 * u;
         const float pulse = 0.5f + 0.5f * std::sin(2 * kPi * 30 * t);  // the throat's flutter
         return 0.6f * env(u, 0.05f, 1.2f) * pulse * (std::sin(2 * kPi * f * t) + 0.4f * std::sin(2 * kPi * 2 * f * t));
       }},
      {"toad_growl", 0.6f,
       [](float t, float u, std::mt19937& r) {
         const float f = 60 + 15 * std::sin(2 * kPi * 8 * t);
         return 0.6f * env(u, 0.1f, 1.0f) * (std::sin(2 * kPi * f * t) + 0.3f * noise(r));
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

// The shop page's sounds: coins pouring into the gold counter (three jingles the counter's loop
// alternates), the gem bag landing, a gem coming out of it (three sparkles), the buy confirmation
// and the chord of a restored scene difficulty.
std::vector<Sound> shopSounds() {
  const auto jingle = [](float pitch) {
    return [pitch](float t, float, std::mt19937& r) {
      float v = 0;
      const float starts[5] = {0.0f, 0.045f, 0.09f, 0.15f, 0.21f};
      for (int i = 0; i < 5; ++i) {
        const float d = t - starts[i];
        if (d < 0) continue;
        const float f = pitch * (2600 + 380 * float(i % 3));
        v += 0.16f * std::exp(-d * 38) * (std::sin(2 * kPi * f * d) + 0.5f * std::sin(2 * kPi * 1.48f * f * d));
      }
      return v + 0.02f * noise(r) * std::exp(-t * 20);
    };
  };
  const auto sparkle = [](float base) {
    return [base](float t, float u, std::mt19937&) {
      const float f = base * (1 + 0.5f * u);
      return 0.35f * env(u, 0.02f, 2.5f) * (std::sin(2 * kPi * f * t) + 0.4f * std::sin(2 * kPi * 2.01f * f * t));
    };
  };
  return {
      {"shop_coin_enter_1", 0.32f, jingle(1.0f)},
      {"shop_coin_enter_2", 0.32f, jingle(1.09f)},
      {"shop_coin_enter_3", 0.32f, jingle(0.93f)},
      {"shop_bag_land", 0.25f,
       [low = 0.0f](float t, float u, std::mt19937& r) mutable {
         low += 0.15f * (noise(r) - low);  // a soft cloth thud with a few gems clinking inside
         const float clink = t > 0.03f ? 0.12f * std::exp(-(t - 0.03f) * 45) * std::sin(2 * kPi * 3100 * t) : 0;
         return 0.9f * env(u, 0.02f, 4) * (low + 0.5f * std::sin(2 * kPi * 90 * t)) + clink;
       }},
      {"shop_gem_out_1", 0.35f, sparkle(1320)},
      {"shop_gem_out_2", 0.35f, sparkle(1480)},
      {"shop_gem_out_3", 0.35f, sparkle(1760)},
      {"shop_confirm", 0.3f,
       [](float t, float, std::mt19937&) {
         const float f = t < 0.1f ? 880 : 1320;  // two rising notes
         const float d = t < 0.1f ? t : t - 0.1f;
         return 0.4f * std::exp(-d * 12) * std::sin(2 * kPi * f * t);
       }},
      {"shop_restore_confirm", 0.7f,
       [](float t, float, std::mt19937&) {
         const float freqs[3] = {523.25f, 659.25f, 783.99f};  // a major chord struck one note after another
         float v = 0;
         for (int i = 0; i < 3; ++i) {
           const float d = t - 0.08f * float(i);
           if (d < 0) continue;
           v += 0.2f * std::exp(-d * 4) * std::sin(2 * kPi * freqs[i] * d);
         }
         return v * std::min(1.0f, (0.7f - t) / 0.1f);
       }},
  };
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_gen <output folder>\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int written = 0;
  std::vector<Sound> all = sounds();
  for (Sound& s : shopSounds()) all.push_back(std::move(s));
  for (const Sound& s : all) {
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
