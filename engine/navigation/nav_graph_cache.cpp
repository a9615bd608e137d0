#include "engine/navigation/nav_graph_cache.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include <DetourNavMesh.h>

#include "engine/core/log.h"

namespace engine::navigation {

namespace {

constexpr char kMagic[8] = {'H', 'W', 'N', 'A', 'V', 'G', 'R', 'F'};
// 2: the payload hash covers the graph's tag bits and counts, not only the tile.
constexpr uint32_t kFormatVersion = 2;
constexpr uint64_t kMaxTileBytes = 512ull << 20;  // far above any one-tile graph; guards a bad size

/// A fast 64-bit mix over words (a change detector, not a cryptographic hash).
struct Hasher {
  uint64_t h = 0x243F6A8885A308D3ull;
  void word(uint64_t w) {
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  void f(float v) {
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    word(b);
  }
  void bytes(const void* p, size_t n) {
    word(n);
    const auto* c = static_cast<const unsigned char*>(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, c + i, 8);
      word(w);
    }
    uint64_t tail = 0;
    if (n > i) std::memcpy(&tail, c + i, n - i);  // (never with an empty list's null data)
    word(tail);
  }
};

struct Header {
  char magic[8];
  uint32_t version;
  int32_t nextBit;
  uint64_t key;
  uint64_t payloadHash;
  uint64_t tileBytes;
  int32_t paintedVolumes;
  int8_t tagBit[kMaxTag + 1];
};

/// The hash of everything the header carries besides its own checks, and of the tile.
uint64_t hashOf(const Header& head, const std::vector<unsigned char>& bytes) {
  Hasher h;
  h.word(uint64_t(int64_t(head.nextBit)));
  h.word(uint64_t(int64_t(head.paintedVolumes)));
  h.bytes(head.tagBit, sizeof head.tagBit);
  h.bytes(bytes.data(), bytes.size());
  return h.h;
}

std::string fileName(const std::string& name) {
  // Graph names are free text; keep the file name to safe characters.
  std::string out;
  for (char c : name) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += safe ? c : '_';
  }
  return (out.empty() ? std::string("navmesh") : out) + ".navgraph";
}

}  // namespace

uint64_t NavGraphCache::keyOf(const NavBuildInput& input, const NavBuildSettings& s) {
  Hasher h;
  h.word(kFormatVersion);
  h.word(uint64_t(DT_NAVMESH_VERSION));
  for (float v :
       {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope, s.regionMinSize,
        s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h.f(v);
  h.word(uint64_t(int64_t(s.vertsPerPoly)));
  h.word(uint64_t(int64_t(s.defaultTag)));
  h.bytes(input.triangles.data(), input.triangles.size() * sizeof(glm::vec3));
  h.word(input.volumes.size());
  for (const NavRegion& v : input.volumes) {
    h.bytes(v.outline.data(), v.outline.size() * sizeof(glm::vec2));
    h.f(v.minY);
    h.f(v.maxY);
    h.word(uint64_t(int64_t(v.tag)));
  }
  return h.h;
}

std::filesystem::path NavGraphCache::fileOf(const std::string& name) const { return folder_ / fileName(name); }

std::unique_ptr<NavGraph> NavGraphCache::load(const std::string& name, const NavBuildInput& input,
                                              const NavBuildSettings& settings) const {
  if (!shipped_.empty()) {
    if (auto graph = loadFile(shipped_ / fileName(name), input, settings, /*own=*/false)) {
      lastOutcome_ = Outcome::ShippedHit;
      return graph;
    }
  }
  return loadFile(fileOf(name), input, settings, /*own=*/true);
}

std::unique_ptr<NavGraph> NavGraphCache::loadFile(const std::filesystem::path& path, const NavBuildInput& input,
                                                  const NavBuildSettings& settings, bool own) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    lastOutcome_ = Outcome::Missing;
    return nullptr;
  }
  // Every fault below is the file's, not the input's: logged, and a file of the data folder is
  // kept aside, so the next start neither trips over it again nor loses it for inspection.
  auto refuse = [&](const std::string& why) -> std::unique_ptr<NavGraph> {
    std::string line =
        "Navigation: the stored graph " + path.string() + " is unreadable (" + why + "); the graph is built instead";
    if (own) {
      in.close();
      const std::filesystem::path aside = path.string() + ".bad";
      std::error_code ec;
      std::filesystem::rename(path, aside, ec);
      line +=
          ec ? " (the file could not be kept aside: " + ec.message() + ")" : ", the file is kept as " + aside.string();
    }
    log::error(line);
    lastOutcome_ = Outcome::Broken;
    return nullptr;
  };
  std::error_code ec;
  const uint64_t fileBytes = std::filesystem::file_size(path, ec);
  if (ec) return refuse("its size cannot be read");
  Header head{};
  in.read(reinterpret_cast<char*>(&head), sizeof head);
  if (!in || std::memcmp(head.magic, kMagic, sizeof kMagic) != 0) return refuse("not a graph file");
  if (head.version != kFormatVersion || head.key != keyOf(input, settings)) {
    // Written by another version or from other input: not broken, only out of date.
    lastOutcome_ = Outcome::Stale;
    return nullptr;
  }
  // The claimed size is held to the file's own before anything is allocated for it.
  if (head.tileBytes == 0 || head.tileBytes > kMaxTileBytes || head.tileBytes != fileBytes - sizeof head)
    return refuse("it claims a tile of " + std::to_string(head.tileBytes) + " bytes in a file of " +
                  std::to_string(fileBytes));
  NavGraphTile tile;
  tile.bytes.resize(size_t(head.tileBytes));
  in.read(reinterpret_cast<char*>(tile.bytes.data()), std::streamsize(tile.bytes.size()));
  if (!in) return refuse("it ends early");
  if (hashOf(head, tile.bytes) != head.payloadHash) return refuse("its hash does not match");
  tile.nextBit = head.nextBit;
  tile.paintedVolumes = head.paintedVolumes;
  std::memcpy(tile.tagBit.data(), head.tagBit, sizeof head.tagBit);
  std::string error;
  auto graph = NavGraph::fromTile(tile, input, settings, &error);
  if (!graph) return refuse(error);
  lastOutcome_ = Outcome::Hit;
  return graph;
}

bool NavGraphCache::store(const std::string& name, const NavBuildInput& input, const NavBuildSettings& settings,
                          const NavGraphTile& tile) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::filesystem::path path = fileOf(name);
  // A name of its own per process: two runs storing the same graph never share a temporary file.
  const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
  Header head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.version = kFormatVersion;
  head.nextBit = tile.nextBit;
  head.key = keyOf(input, settings);
  head.tileBytes = tile.bytes.size();
  head.paintedVolumes = tile.paintedVolumes;
  std::memcpy(head.tagBit, tile.tagBit.data(), sizeof head.tagBit);
  head.payloadHash = hashOf(head, tile.bytes);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    out.write(reinterpret_cast<const char*>(tile.bytes.data()), std::streamsize(tile.bytes.size()));
    out.close();
    if (!out) {
      log::error("Navigation: could not store the graph \"" + name + "\" in " + tmp.string());
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    log::error("Navigation: could not store the graph \"" + name + "\" as " + path.string() + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine::navigation
