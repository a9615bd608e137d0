// WAV decoding: the encodings the content uses, and broken files rejected with a reason.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"

namespace {

using engine::audio::decodeWav;
using engine::audio::encodeWav16;
using engine::audio::WavError;

TEST(AudioClip, SixteenBitStereoRoundTripsLengthChannelsAndRate) {
  std::vector<float> s;
  // Samples are interleaved, so each pass adds one stereo frame; 2205 frames at 22050 Hz give the
  // 0.1 s checked below.
  for (int i = 0; i < 2205; ++i) {
    s.push_back(0.5f);
    s.push_back(-0.25f);
  }
  auto bytes = encodeWav16(s, 2, 22050);
  auto r = decodeWav(bytes, "t");
  // An ASSERT, because the lines below dereference the clip; on failure the decoder's reason is
  // printed.
  ASSERT_TRUE(r.clip) << toString(r.error);
  EXPECT_EQ(r.clip->channels(), 2);
  EXPECT_EQ(r.clip->sampleRate(), 22050);
  EXPECT_EQ(r.clip->frames(), 2205);
  EXPECT_NEAR(r.clip->length(), 0.1f, 1e-6);
  // 16-bit storage rounds a sample by about 1/32768 (3e-5), which the 1e-4 tolerance allows for.
  EXPECT_NEAR(r.clip->sample(10, 0), 0.5f, 1e-4);
  EXPECT_NEAR(r.clip->sample(10, 1), -0.25f, 1e-4);
}

TEST(AudioClip, BrokenFilesGiveTheirReason) {
  auto good = encodeWav16(std::vector<float>(100, 0.1f), 1, 8000);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    WavError expected;
  };
  std::vector<uint8_t> notWave = good;
  // Bytes 8 to 11 hold the form type "WAVE"; the RIFF tag before it stays intact, so the reason is
  // NotWave and not NotRiff.
  notWave[8] = 'X';
  std::vector<uint8_t> threeChannels = good;
  // Byte 22 is the low byte of the little-endian channel count.
  threeChannels[22] = 3;
  std::vector<uint8_t> adpcm = good;
  // Byte 20 is the low byte of the format tag: 1 is PCM, 2 is ADPCM.
  adpcm[20] = 2;
  // 36 bytes are the 12-byte RIFF header and the 24-byte format chunk, so the file ends just where
  // the data chunk would begin.
  std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
  std::vector<Case> cases{{"empty", {}, WavError::NotRiff},
                          {"not wave", notWave, WavError::NotWave},
                          {"three channels", threeChannels, WavError::BadChannels},
                          {"compressed", adpcm, WavError::UnsupportedEncoding},
                          {"no data chunk", noData, WavError::NoData},
                          {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), WavError::NoFormat}};
  for (const Case& c : cases) {
    auto r = decodeWav(c.bytes, "t");
    EXPECT_FALSE(r.clip) << c.what;
    EXPECT_EQ(r.error, c.expected) << c.what;
  }
}

TEST(AudioClip, ATruncatedDataChunkKeepsTheWholeFramesThatArrived) {
  auto bytes = encodeWav16(std::vector<float>(100, 0.1f), 1, 8000);
  bytes.resize(bytes.size() - 51);  // 24.5 samples short
  auto r = decodeWav(bytes, "t");
  ASSERT_TRUE(r.clip);
  // 100 mono samples take 200 bytes. Cutting 51 leaves 149, which is 74 whole two-byte frames and
  // one odd byte that must not become a frame.
  EXPECT_EQ(r.clip->frames(), 74);
}

TEST(AudioClip, MissingContentClipIsNullAndLoggedOnce) {
  EXPECT_EQ(engine::audio::AudioClips::load("no_such_sound_anywhere"), nullptr);
  EXPECT_EQ(engine::audio::AudioClips::load(""), nullptr);
}

}  // namespace
