/*
 * Reads WAV files into float samples, writes 16-bit WAV bytes, and keeps loaded clips in one cache
 * shared by the whole process. A load looks in the cache, then among the names that failed, and
 * only then opens and decodes the file, so each outcome is remembered until clearCache. Asset
 * references resolve through the same cache and use its revision number to tell whether the clip
 * they keep is still current.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/clip_preload.h"

#include "engine/core/content_paths.h"
#include "engine/core/log.h"
#include "engine/core/kept_cache_refs.h"
#include "engine/core/lookup_counts.h"
#include "engine/audio/clip_refs.h"

namespace engine::audio {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {
  // An unusable format yields an empty mono clip instead of a failure, so later divisions by
  // channel count or rate never meet zero.
  if (channels_ < 1 || channels_ > 2 || sampleRate_ <= 0) {
    channels_ = 1;
    sampleRate_ = sampleRate_ > 0 ? sampleRate_ : 44100;
    samples_.clear();
  }
  frames_ = int64_t(samples_.size() / size_t(channels_));
  // Drops a trailing partial frame: 5 stereo samples make 2 frames and keep 4 samples.
  samples_.resize(size_t(frames_) * size_t(channels_));
}

const char* toString(WavError e) {
  switch (e) {
    case WavError::None:
      return "no error";
    case WavError::NotRiff:
      return "not a RIFF file";
    case WavError::NotWave:
      return "not a WAVE file";
    case WavError::NoFormat:
      return "no \"fmt \" chunk";
    case WavError::NoData:
      return "no \"data\" chunk";
    case WavError::UnsupportedEncoding:
      return "unsupported encoding (PCM 8/16/24/32 bit or float 32 only)";
    case WavError::BadChannels:
      return "unsupported channel count (1 or 2 only)";
    case WavError::Truncated:
      return "truncated file";
  }
  return "unknown error";
}

namespace {
uint32_t u32(const uint8_t* p) {
  // Built byte by byte, so the result is little-endian on any host and p needs no alignment.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
/// A chunk tag's characters, one by one (an insert of a braced list into the empty vector trips
/// GCC 12's overflow warning at -O3).
void putTag(std::vector<uint8_t>& o, std::string_view tag) {
  for (char c : tag) o.push_back(uint8_t(c));
}
}  // namespace

// Walks the chunks until "data", skipping those it does not know. The format chunk has to come
// before the data, because the walk ends there; otherwise the result is NoFormat. Encoding and
// channel count are checked only after the walk.
WavResult decodeWav(std::span<const uint8_t> b, const std::string& name) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return {nullptr, WavError::NotRiff};
  if (std::memcmp(b.data() + 8, "WAVE", 4) != 0) return {nullptr, WavError::NotWave};
  size_t pos = 12;
  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFmt = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    size_t size = u32(chunk + 4);
    size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > b.size()) return {nullptr, WavError::Truncated};
      format = u16(b.data() + body);
      channels = u16(b.data() + body + 2);
      rate = int(u32(b.data() + body + 4));
      bits = u16(b.data() + body + 14);
      // The extensible format stores the actual encoding at the start of its sub-format field, 24
      // bytes into the body. If the chunk is too short for it, the code stays 0xFFFE and is
      // refused below as unsupported.
      if (format == 0xFFFE && size >= 26 && body + 26 <= b.size()) format = u16(b.data() + body + 24);
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      // A file cut off inside its samples still decodes with the bytes present; it counts as
      // truncated only when none are left.
      dataSize = std::min(size, b.size() - std::min(body, b.size()));
      if (size > b.size() - std::min(body, b.size()) && dataSize == 0) return {nullptr, WavError::Truncated};
      break;
    }
    if (size > b.size()) break;
    // Chunks are padded to an even length that their size leaves out: a size of 5 advances 6 bytes
    // past the header.
    pos = body + size + (size & 1);
  }
  if (!haveFmt) return {nullptr, WavError::NoFormat};
  if (!data) return {nullptr, WavError::NoData};
  if (channels < 1 || channels > 2) return {nullptr, WavError::BadChannels};
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if ((!pcm && !flt) || rate <= 0) return {nullptr, WavError::UnsupportedEncoding};
  size_t bytesPer = size_t(bits / 8);
  size_t count = dataSize / bytesPer;
  // Keeps whole frames only, so 7 stereo samples become 6.
  count -= count % size_t(channels);
  std::vector<float> s(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPer;
    float v = 0;
    if (flt) {
      uint32_t raw = u32(p);
      std::memcpy(&v, &raw, 4);
      // NaN has to go before the clamp, which would let it through.
      if (!std::isfinite(v)) v = 0;
      v = std::clamp(v, -1.0f, 1.0f);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      v = (float(p[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = float(int16_t(u16(p))) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes fill the top of the word so that the shift back down copies the sign: FF
      // FF FF becomes -1, not 16777215.
      int32_t x = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      v = float(x) / 8388608.0f;
    } else {
      // Divided in double, as a float cannot hold all 32-bit integers exactly; rounding happens
      // once, at the end.
      v = float(double(int32_t(u32(p))) / 2147483648.0);
    }
    s[i] = v;
  }
  return {std::make_shared<AudioClip>(name, channels, rate, std::move(s)), WavError::None};
}

std::vector<uint8_t> encodeWav16(std::span<const float> in, int channels, int sampleRate) {
  std::vector<uint8_t> o;
  uint32_t dataBytes = uint32_t(in.size() * 2);
  putTag(o, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  put32(o, 36 + dataBytes);
  putTag(o, "WAVEfmt ");
  put32(o, 16);
  put16(o, 1);
  put16(o, uint16_t(channels));
  put32(o, uint32_t(sampleRate));
  put32(o, uint32_t(sampleRate * channels * 2));
  put16(o, uint16_t(channels * 2));
  put16(o, 16);
  putTag(o, "data");
  put32(o, dataBytes);
  for (float f : in) {
    float c = std::clamp(std::isfinite(f) ? f : 0.0f, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends within int16_t: 1 becomes 32767 and -1 becomes -32767.
    put16(o, uint16_t(int16_t(std::lround(c * 32767.0f))));
  }
  return o;
}

namespace {
struct ClipCache {
  // The transparent comparison lets a string_view be looked up without building a std::string.
  std::map<std::string, AudioClipPtr, std::less<>> loaded;
  std::set<std::string, std::less<>> failed;
  // Checks a kept reference (clip_refs.h): changes with every clearCache, never 0.
  uint64_t revision = 1;
};
ClipCache& clipCache() {
  static ClipCache c;
  return c;
}
}  // namespace

AudioClipPtr resolveAsset(const AssetRef<AudioClip>& ref) {
  ClipCache& c = clipCache();
  return resolveCachedEntry(ref, c.loaded, [&c] { return c.revision; },
                            [](std::string_view name) { return AudioClips::load(name); });
}

bool keepCachedSound(const AssetRefBase& ref) {
  return keepCachedEntry(ref, clipCache().loaded, clipCache().revision, LookupKind::AudioClip);
}

AudioClipPtr AudioClips::load(std::string_view name) {
  countLookup(LookupKind::AudioClip);
  return loadByName(name);
}

// A null name is treated as empty and gives null. This overload does not add to the lookup count.
AudioClipPtr AudioClips::load(const char* name) { return loadByName(name ? std::string_view(name) : std::string_view{}); }

AudioClipPtr AudioClips::loadByName(std::string_view clipName) {
  if (clipName.empty()) return nullptr;
  ClipCache& c = clipCache();
  // A sound read before is found by the name as given (code names its sounds by literal).
  if (auto it = c.loaded.find(clipName); it != c.loaded.end()) return it->second;
  if (c.failed.find(clipName) != c.failed.end()) return nullptr;
  const std::string name(clipName);
  auto path = contentPath(std::string("audio/") + name + ".wav");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::error("audio clip \"" + name + "\": cannot open " + path.string() + "; the sound stays silent");
    // Remembering the failure keeps later loads from opening the file and logging again; a file
    // added afterwards is found only once the cache is cleared.
    c.failed.insert(name);
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavResult r = decodeWav(bytes, name);
  if (!r.clip) {
    log::error("audio clip \"" + name + "\": " + path.string() + ": " + toString(r.error) + "; the sound stays silent");
    c.failed.insert(name);
    return nullptr;
  }
  c.loaded.emplace(name, r.clip);
  return r.clip;
}

void preloadAllClips() {
  for (const std::string& name : contentFileStems("audio", ".wav")) (void)AudioClips::load(name);
}

// Failed names count too: 3 loaded clips and 1 missing one give 4.
size_t cachedClipCount() { return clipCache().loaded.size() + clipCache().failed.size(); }

void AudioClips::clearCache() {
  clipCache().loaded.clear();
  clipCache().failed.clear();
  // The new revision makes references that kept a clip from before the clear look it up again.
  ++clipCache().revision;
}

}  // namespace engine::audio
