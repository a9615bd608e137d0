// The cache of built graphs: a stored graph comes back identical, and any change of the input,
// the settings or the file itself makes the cache step aside so the graph is built.
#include "engine/navigation/nav_graph_cache.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "nav_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::navigation {
namespace {

/// A folder of its own for each test, removed afterwards.
struct TempFolder : hw::test::ScopedTempFolder {
  explicit TempFolder(const char* name) : ScopedTempFolder(std::string("hw_navcache_") + name) {}
};

/// A 40 x 40 m floor with a block in the middle and two tagged volumes.
NavBuildInput field() {
  NavBuildInput in;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) { in.triangles.insert(in.triangles.end(), {a, b, c, a, c, d}); };
  quad({-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20});
  quad({-2, 3, -2}, {-2, 3, 2}, {2, 3, 2}, {2, 3, -2});  // the block's top (too high to climb onto)
  in.volumes.push_back(NavRegion::box({-12, 0, -12}, {3, 2, 3}, 0, 2));
  in.volumes.push_back(NavRegion::box({12, 0, 12}, {3, 2, 3}, 30, 5));
  return in;
}

NavBuildSettings settings() {
  NavBuildSettings s;
  s.cellSize = 0.3f;
  s.defaultTag = 1;
  return s;
}

TEST(NavGraphCache, AStoredGraphComesBackIdentical) {
  TempFolder tmp("identical");
  const NavBuildInput in = field();
  std::string error;
  NavGraphTile tile;
  auto built = NavGraph::build(in, settings(), &error, &tile);
  ASSERT_NE(built, nullptr) << error;
  NavGraphCache cache(tmp.path);
  EXPECT_EQ(cache.load("field", in, settings()), nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Missing);
  ASSERT_TRUE(cache.store("field", in, settings(), tile));

  auto loaded = cache.load("field", in, settings());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Hit);
  EXPECT_EQ(loaded->nodeCount(), built->nodeCount());
  EXPECT_EQ(loaded->dump(), built->dump()) << "every polygon and its tag";
  for (glm::vec3 p : {glm::vec3(-12, 0, -12), glm::vec3(12, 0, 12), glm::vec3(0, 0, 10), glm::vec3(0, 3, 0)}) {
    NearestPoint a = built->nearest(p), b = loaded->nearest(p);
    EXPECT_EQ(a.node.ref, b.node.ref);
    EXPECT_EQ(built->tagOf(a.node), loaded->tagOf(b.node));
  }
}

TEST(NavGraphCache, AnyChangeOfTheInputOrTheFileGivesNoGraph) {
  TempFolder tmp("changes");
  const NavBuildInput in = field();
  std::string error;
  NavGraphTile tile;
  ASSERT_NE(NavGraph::build(in, settings(), &error, &tile), nullptr) << error;
  NavGraphCache cache(tmp.path);
  ASSERT_TRUE(cache.store("field", in, settings(), tile));

  NavBuildInput moved = in;
  moved.triangles[4].x += 0.001f;
  NavBuildInput retagged = in;
  retagged.volumes[1].tag = 6;
  NavBuildInput noVolume = in;
  noVolume.volumes.pop_back();
  NavBuildSettings wider = settings();
  wider.agentRadius += 0.1f;
  struct Case {
    const char* what;
    const NavBuildInput& input;
    NavBuildSettings s;
  };
  for (const Case& c : {Case{"a point moved", moved, settings()}, Case{"a volume's tag", retagged, settings()},
                        Case{"a volume less", noVolume, settings()}, Case{"a setting", in, wider}}) {
    EXPECT_NE(NavGraphCache::keyOf(c.input, c.s), NavGraphCache::keyOf(in, settings())) << c.what;
    EXPECT_EQ(cache.load("field", c.input, c.s), nullptr) << c.what;
    EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Stale) << c.what;
  }
  EXPECT_EQ(cache.load("another graph", in, settings()), nullptr);

  // A damaged file: a changed byte in the tile. Logged, never used, kept aside.
  const std::filesystem::path file = cache.fileOf("field");
  const auto size = std::filesystem::file_size(file);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(size - 10));
    f.put('\x5a');
  }
  LogCapture log;
  EXPECT_EQ(cache.load("field", in, settings()), nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Broken);
  EXPECT_TRUE(log.contains("is unreadable (its hash does not match); the graph is built instead"));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".bad"));
}

// A graph shipped with the content is taken first; a shipped one that no longer fits gives way
// to the folder's own copy.
TEST(NavGraphCache, AShippedGraphComesFirstWhileItFits) {
  TempFolder shipped("shipped"), own("own");
  const NavBuildInput in = field();
  NavBuildInput moved = in;
  moved.triangles[4].x += 0.5f;
  std::string error;
  NavGraphTile tile, movedTile;
  auto built = NavGraph::build(in, settings(), &error, &tile);
  auto movedBuilt = NavGraph::build(moved, settings(), &error, &movedTile);
  ASSERT_TRUE(built && movedBuilt) << error;
  ASSERT_TRUE(NavGraphCache(shipped.path).store("field", in, settings(), tile));

  NavGraphCache cache(own.path, shipped.path);
  auto fromShipped = cache.load("field", in, settings());
  ASSERT_NE(fromShipped, nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::ShippedHit);
  EXPECT_EQ(fromShipped->dump(), built->dump());
  EXPECT_FALSE(std::filesystem::exists(cache.fileOf("field"))) << "nothing is copied";

  EXPECT_EQ(cache.load("field", moved, settings()), nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Missing);
  ASSERT_TRUE(cache.store("field", moved, settings(), movedTile));
  auto fromOwn = cache.load("field", moved, settings());
  ASSERT_NE(fromOwn, nullptr);
  EXPECT_EQ(cache.lastOutcome(), NavGraphCache::Outcome::Hit);
  EXPECT_EQ(fromOwn->dump(), movedBuilt->dump());
}

// With a cache folder the system builds a scene's graph once and takes it from the file after.
TEST(NavGraphCache, TheSystemBuildsOnceThenTakesTheStoredGraph) {
  TempFolder tmp("system");
  testing::Course c;
  ASSERT_NE(c.graph, nullptr);
  const std::string plain = c.graph->dump();
  c.nav.setGraphCacheFolder(tmp.path);
  const NavBuildSettings s = c.graph->settings();
  const uint32_t layers = Layers::project().mask({"Terrain", "NavMesh-generating Geometry"});  // the scene's builder's
  ASSERT_GE(c.nav.rebuildFromWorld(0, s, layers, "obstacle course"), 0);
  EXPECT_EQ(c.nav.graphCache()->lastOutcome(), NavGraphCache::Outcome::Missing);
  EXPECT_TRUE(std::filesystem::exists(c.nav.graphCache()->fileOf("obstacle course")));
  ASSERT_GE(c.nav.rebuildFromWorld(0, s, layers, "obstacle course"), 0);
  EXPECT_EQ(c.nav.graphCache()->lastOutcome(), NavGraphCache::Outcome::Hit);
  EXPECT_EQ(c.nav.graph(0)->dump(), plain);
  c.nav.setGraphCacheFolder({});
  EXPECT_EQ(c.nav.graphCache(), nullptr);
}

}  // namespace
}  // namespace engine::navigation
