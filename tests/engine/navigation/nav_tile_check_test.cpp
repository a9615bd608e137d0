// Lying graph files: a stored graph whose hash is consistent but whose tile (or header) lies about
// its counts, indices or size is refused before Detour sees it. Each lie is written through the
// cache's own store (so the hash is recomputed after it) or straight into the file, and each one
// gives the build instead, with a log line and the file kept aside.
#include "engine/navigation/nav_tile_check.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_graph_cache.h"
#include "nav_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::navigation {
namespace {

/// A folder of its own for each test, removed afterwards.
struct TempFolder : hw::test::ScopedTempFolder {
  explicit TempFolder(const char* name) : ScopedTempFolder(std::string("hw_navlies_") + name) {}
};

/// A 30 x 30 m floor with a raised block and one tagged volume: several polygons, detail meshes
/// and a bounding-volume tree.
NavBuildInput floorInput() {
  NavBuildInput in;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    in.triangles.insert(in.triangles.end(), {a, b, c, a, c, d});
  };
  quad({-15, 0, -15}, {-15, 0, 15}, {15, 0, 15}, {15, 0, -15});
  quad({-2, 3, -2}, {-2, 3, 2}, {2, 3, 2}, {2, 3, -2});
  in.volumes.push_back(NavRegion::box({-8, 0, -8}, {3, 2, 3}, 0, 2));
  return in;
}

NavBuildSettings floorSettings() {
  NavBuildSettings s;
  s.cellSize = 0.3f;
  s.defaultTag = 1;
  return s;
}

/// The sections of a tile as Detour lays them out.
struct Layout {
  dtMeshHeader h;
  size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bv;
  explicit Layout(const std::vector<unsigned char>& b) {
    std::memcpy(&h, b.data(), sizeof h);
    auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    verts = a4(sizeof(dtMeshHeader));
    polys = verts + a4(12 * size_t(h.vertCount));
    links = polys + a4(sizeof(dtPoly) * size_t(h.polyCount));
    detailMeshes = links + a4(sizeof(dtLink) * size_t(h.maxLinkCount));
    detailVerts = detailMeshes + a4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    detailTris = detailVerts + a4(12 * size_t(h.detailVertCount));
    bv = detailTris + a4(4 * size_t(h.detailTriCount));
  }
};

template <class T>
void edit(std::vector<unsigned char>& b, size_t at, const std::function<void(T&)>& change) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  change(v);
  std::memcpy(b.data() + at, &v, sizeof v);
}
void editHeader(std::vector<unsigned char>& b, const std::function<void(dtMeshHeader&)>& change) {
  edit<dtMeshHeader>(b, 0, change);
}
void editPoly(std::vector<unsigned char>& b, int i, const std::function<void(dtPoly&)>& change) {
  edit<dtPoly>(b, Layout(b).polys + sizeof(dtPoly) * size_t(i), change);
}
void editDetail(std::vector<unsigned char>& b, int i, const std::function<void(dtPolyDetail&)>& change) {
  edit<dtPolyDetail>(b, Layout(b).detailMeshes + sizeof(dtPolyDetail) * size_t(i), change);
}

struct Lie {
  const char* what;
  const char* says;  ///< the reason the log line gives
  std::function<void(NavGraphTile&)> tell;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<Lie> lies() {
  using H = dtMeshHeader;
  auto header = [](void (*f)(H&)) { return [f](NavGraphTile& t) { editHeader(t.bytes, f); }; };
  return {
      {"magic", "the tile's magic is wrong", header([](H& h) { h.magic = 0x12345678; })},
      {"Detour version", "the tile's version is 8", header([](H& h) { h.version += 1; })},
      {"tile place", "the tile is not at the grid origin", header([](H& h) { h.x = 3; })},
      {"polygon count up", "the tile's detail mesh count", header([](H& h) { h.polyCount += 1; })},
      {"polygon count huge", "the tile's polygon count 2147483647 is outside 1..32767",
       header([](H& h) { h.polyCount = 0x7fffffff; })},
      {"polygon count negative", "the tile's polygon count -4 is outside 1..32767",
       header([](H& h) { h.polyCount = -4; })},
      {"polygon count zero", "the tile's polygon count 0 is outside 1..32767", header([](H& h) { h.polyCount = 0; })},
      {"vertex count up", "the tile's counts give", header([](H& h) { h.vertCount += 1; })},
      {"vertex count down", "the tile's counts give", header([](H& h) { h.vertCount -= 1; })},
      {"vertex count huge", "the tile's vertex count 1073741824 is outside 3..65535",
       header([](H& h) { h.vertCount = 0x40000000; })},
      {"link count zero", "the tile's link count 0 is outside 1..16777216", header([](H& h) { h.maxLinkCount = 0; })},
      {"link count up", "the tile's counts give", header([](H& h) { h.maxLinkCount += 100; })},
      {"detail mesh count", "the tile's detail mesh count", header([](H& h) { h.detailMeshCount -= 1; })},
      {"detail vertex count", "the tile's counts give", header([](H& h) { h.detailVertCount += 1000; })},
      {"detail triangle count negative", "the tile's detail triangle count -1 is outside 1..2147483647",
       header([](H& h) { h.detailTriCount = -1; })},
      {"bounding-volume node count", "the tile's counts give", header([](H& h) { h.bvNodeCount += 1; })},
      {"off-mesh connection count", "the tile's off-mesh connection count 1 is outside 0..0",
       header([](H& h) { h.offMeshConCount = 1; })},
      {"first off-mesh polygon", "the tile's first off-mesh polygon 0 is outside",
       header([](H& h) { h.offMeshBase = 0; })},
      {"agent height", "the tile's agent or quantisation values are not finite and >= 0",
       header([](H& h) { h.walkableHeight = kNaN; })},
      {"quantisation factor", "the tile's quantisation factor is not positive",
       header([](H& h) { h.bvQuantFactor = 0; })},
      {"bounds", "the tile's bounds are not a finite box", header([](H& h) { h.bmax[0] = h.bmin[0]; })},
      {"tile cut short", "the tile's counts give", [](NavGraphTile& t) { t.bytes.resize(t.bytes.size() - 8); }},
      {"tile shorter than a header", "the stored tile is malformed", [](NavGraphTile& t) { t.bytes.resize(40); }},
      {"tile padded", "the tile's counts give", [](NavGraphTile& t) { t.bytes.resize(t.bytes.size() + 4); }},
      {"a vertex", "the tile's vertex 0 is not finite",
       [](NavGraphTile& t) { edit<float>(t.bytes, Layout(t.bytes).verts + 4, [](float& f) { f = kNaN; }); }},
      {"a corner past the vertices", "polygon 1's corner 2 is vertex",
       [](NavGraphTile& t) {
         const int n = Layout(t.bytes).h.vertCount;
         editPoly(t.bytes, 1, [n](dtPoly& p) { p.verts[2] = static_cast<unsigned short>(n); });
       }},
      {"a corner far past the vertices", "polygon 0's corner 0 is vertex 65534",
       [](NavGraphTile& t) { editPoly(t.bytes, 0, [](dtPoly& p) { p.verts[0] = 0xfffe; }); }},
      {"a neighbour past the polygons", "polygon 0's neighbour 0 is polygon",
       [](NavGraphTile& t) {
         const int n = Layout(t.bytes).h.polyCount;
         editPoly(t.bytes, 0, [n](dtPoly& p) { p.neis[0] = static_cast<unsigned short>(n + 1); });
       }},
      {"corner count above six", "polygon 0 has 7 corners",
       [](NavGraphTile& t) { editPoly(t.bytes, 0, [](dtPoly& p) { p.vertCount = 7; }); }},
      {"corner count two", "polygon 0 has 2 corners",
       [](NavGraphTile& t) { editPoly(t.bytes, 0, [](dtPoly& p) { p.vertCount = 2; }); }},
      {"an off-mesh polygon", "polygon 0 is not a ground polygon",
       [](NavGraphTile& t) { editPoly(t.bytes, 0, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); }); }},
      {"a tag above 30", "polygon 0's tag 63 is above 30",
       [](NavGraphTile& t) { editPoly(t.bytes, 0, [](dtPoly& p) { p.setArea(63); }); }},
      {"detail vertices past the list", "polygon 0's detail mesh lies outside the detail vertices or triangles",
       [](NavGraphTile& t) { editDetail(t.bytes, 0, [](dtPolyDetail& d) { d.vertBase = 0xfffffff0u; }); }},
      {"detail triangles past the list", "polygon 0's detail mesh lies outside the detail vertices or triangles",
       [](NavGraphTile& t) {
         const int n = Layout(t.bytes).h.detailTriCount;
         editDetail(t.bytes, 0, [n](dtPolyDetail& d) { d.triBase = unsigned(n); });
       }},
      {"a detail triangle corner", "polygon 0's detail triangle 0 names a corner past",
       [](NavGraphTile& t) {
         const Layout l(t.bytes);
         dtPolyDetail d;
         std::memcpy(&d, t.bytes.data() + l.detailMeshes, sizeof d);
         t.bytes[l.detailTris + 4 * d.triBase + 1] = 250;
       }},
      {"a bounding-volume leaf", "the tile's bounding-volume node",
       [](NavGraphTile& t) {
         const Layout l(t.bytes);
         const int n = l.h.polyCount;
         for (int i = 0; i < l.h.bvNodeCount; ++i)
           edit<dtBVNode>(t.bytes, l.bv + sizeof(dtBVNode) * size_t(i), [n](dtBVNode& b) {
             if (b.i >= 0) b.i = n;
           });
       }},
      {"a bounding-volume escape", "the tile's bounding-volume node 0 points outside the polygons or the tree",
       [](NavGraphTile& t) {
         const Layout l(t.bytes);
         edit<dtBVNode>(t.bytes, l.bv, [](dtBVNode& b) { b.i = -1000000; });
       }},
      {"a tag's bit", "the stored tile's tag bits are malformed", [](NavGraphTile& t) { t.tagBit[0] = 16; }},
      {"a bit not given out yet", "the stored tile's tag bits are malformed",
       [](NavGraphTile& t) { t.tagBit[5] = static_cast<int8_t>(t.nextBit); }},
      {"two tags sharing a bit", "the stored tile's tag bits are malformed",
       [](NavGraphTile& t) { t.tagBit[7] = t.tagBit[1]; }},
      {"the next bit", "the stored tile is malformed", [](NavGraphTile& t) { t.nextBit = 17; }},
      {"painted volumes", "the stored tile is malformed", [](NavGraphTile& t) { t.paintedVolumes = -1; }},
  };
}

struct Built {
  NavBuildInput in = floorInput();
  NavGraphTile tile;
  std::string dump;
  Built() {
    std::string error;
    auto g = NavGraph::build(in, floorSettings(), &error, &tile);
    EXPECT_NE(g, nullptr) << error;
    if (g) dump = g->dump();
  }
};

TEST(NavTileCheck, TheBuiltTileHasNoProblem) {
  Built b;
  EXPECT_EQ(tileProblem(b.tile.bytes), "");
  const Layout l(b.tile.bytes);
  EXPECT_GT(l.h.polyCount, 4) << "the fixture has polygons to lie about";
  EXPECT_GT(l.h.bvNodeCount, 0);
  EXPECT_GT(l.h.detailTriCount, 0);
}

// Every lie, with the hash recomputed after it by the cache's own store: the load refuses it with
// one line naming the file, keeps the file aside, and the system then builds the same graph.
TEST(NavTileCheck, EveryLyingTileIsRefusedKeptAsideAndTheGraphBuilt) {
  Built b;
  ASSERT_FALSE(b.dump.empty());
  TempFolder tmp("table");
  NavGraphCache cache(tmp.path);
  const std::filesystem::path file = cache.fileOf("field");
  for (const Lie& lie : lies()) {
    SCOPED_TRACE(lie.what);
    NavGraphTile told = b.tile;
    lie.tell(told);
    ASSERT_TRUE(cache.store("field", b.in, floorSettings(), told));
    LogCapture log;
    EXPECT_EQ(cache.load("field", b.in, floorSettings()), nullptr);
    EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Broken);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(file.string() + " is unreadable (" + lie.says)) << log.lines().front().text;
    EXPECT_TRUE(log.contains("the file is kept as " + file.string() + ".bad")) << log.lines().front().text;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".bad"));
  }
  // The true tile still loads: nothing in the table is a fault of the check.
  ASSERT_TRUE(cache.store("field", b.in, floorSettings(), b.tile));
  auto g = cache.load("field", b.in, floorSettings());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->dump(), b.dump);
}

/// Writes a stored graph file with one header word changed, without recomputing anything.
void pokeFile(const std::filesystem::path& file, std::streamoff at, const void* value, size_t n) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(static_cast<const char*>(value), std::streamsize(n));
}

// Lies of the file's own header: a size it does not have (up to the 512 MiB bound, refused before
// anything that large is allocated), a tag bit changed (the hash covers it), a file cut short.
TEST(NavTileCheck, AFileLyingAboutItsOwnHeaderIsRefused) {
  Built b;
  TempFolder tmp("header");
  NavGraphCache cache(tmp.path);
  const std::filesystem::path file = cache.fileOf("field");
  // The file header: magic 8, version 4, next bit 4, key 8, hash 8, tile bytes 8, painted 4, tag bits 31.
  constexpr std::streamoff kTileBytesAt = 32, kTagBitsAt = 44;
  struct Case {
    const char* what;
    std::function<void()> tell;
    const char* says;
  };
  const uint64_t claims[] = {512ull << 20, b.tile.bytes.size() + 1, uint64_t(1) << 62};
  const Case cases[] = {
      {"claims 512 MiB", [&] { pokeFile(file, kTileBytesAt, &claims[0], 8); }, "claims a tile of 536870912 bytes"},
      {"claims one byte more", [&] { pokeFile(file, kTileBytesAt, &claims[1], 8); }, "claims a tile of"},
      {"claims 2^62 bytes", [&] { pokeFile(file, kTileBytesAt, &claims[2], 8); }, "claims a tile of"},
      {"a tag bit changed",
       [&] {
         const int8_t bit = 9;
         pokeFile(file, kTagBitsAt + 3, &bit, 1);
       },
       "its hash does not match"},
      {"cut short", [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100); },
       "claims a tile of"},
      {"cut inside its header", [&] { std::filesystem::resize_file(file, 20); }, "not a graph file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(cache.store("field", b.in, floorSettings(), b.tile));
    c.tell();
    LogCapture log;
    EXPECT_EQ(cache.load("field", b.in, floorSettings()), nullptr);
    EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Broken);
    EXPECT_TRUE(log.contains(c.says)) << (log.lines().empty() ? "" : log.lines().front().text);
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".bad"));
  }
}

// A shipped graph is never moved, and a lying file in the data folder costs one build: the system
// builds the graph, files a good one in its place, and the next start loads that.
TEST(NavTileCheck, TheSystemBuildsOverALyingFileAndLoadsTheGoodOneAfter) {
  TempFolder tmp("system"), shipped("shipped");
  testing::Course c;
  ASSERT_NE(c.graph, nullptr);
  const std::string plain = c.graph->dump();
  const NavBuildSettings s = c.graph->settings();
  const uint32_t layers = Layers::project().mask({"Terrain", "NavMesh-generating Geometry"});
  c.nav.setGraphCacheFolder(tmp.path);
  ASSERT_GE(c.nav.rebuildFromWorld(0, s, layers, "obstacle course"), 0);
  const std::filesystem::path file = c.nav.graphCache()->fileOf("obstacle course");
  ASSERT_TRUE(std::filesystem::exists(file));

  // The stored tile's first polygon names a vertex past the end, the hash made to fit.
  NavGraphCache cache(tmp.path);
  const NavBuildInput input = c.nav.gatherInput(layers);
  {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NavGraphTile t;
    constexpr size_t kFileHeader = 80;
    t.bytes.assign(all.begin() + kFileHeader, all.end());
    std::memcpy(&t.nextBit, all.data() + 12, 4);
    std::memcpy(&t.paintedVolumes, all.data() + 40, 4);
    std::memcpy(t.tagBit.data(), all.data() + 44, t.tagBit.size());
    ASSERT_NE(cache.load("obstacle course", input, s), nullptr) << "the file read back as the system wrote it";
    editPoly(t.bytes, 0, [](dtPoly& p) { p.verts[0] = 0xfff0; });
    ASSERT_TRUE(cache.store("obstacle course", input, s, t));
  }
  LogCapture log;
  ASSERT_GE(c.nav.rebuildFromWorld(0, s, layers, "obstacle course"), 0);
  EXPECT_EQ(c.nav.graphCache()->lastOutcome(), NavGraphCache::Outcome::Broken);
  EXPECT_EQ(log.count("is unreadable (polygon 0's corner 0 is vertex 65520"), 1);
  EXPECT_EQ(c.nav.graph(0)->dump(), plain);
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".bad"));
  ASSERT_GE(c.nav.rebuildFromWorld(0, s, layers, "obstacle course"), 0);
  EXPECT_EQ(c.nav.graphCache()->lastOutcome(), NavGraphCache::Outcome::Hit) << "the good file filed after the build";

  // The same lie in a shipped file: passed over with its line, never moved.
  c.nav.setGraphCacheFolder({});
  NavGraphTile good;
  std::string error;
  ASSERT_NE(NavGraph::build(input, s, &error, &good), nullptr) << error;
  editPoly(good.bytes, 0, [](dtPoly& p) { p.verts[0] = 0xfff0; });
  ASSERT_TRUE(NavGraphCache(shipped.path).store("obstacle course", input, s, good));
  NavGraphCache withShipped(tmp.path / "own", shipped.path);
  log.clear();
  EXPECT_EQ(withShipped.load("obstacle course", input, s), nullptr);
  EXPECT_EQ(log.count("is unreadable"), 1);
  EXPECT_TRUE(std::filesystem::exists(NavGraphCache(shipped.path).fileOf("obstacle course")));
}

}  // namespace
}  // namespace engine::navigation
