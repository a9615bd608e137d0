// The graph's own path search against Detour's on made-up tiles: regular grids of square nodes,
// where many routes cost exactly the same and the open list's order of ties decides the corridor,
// a strip longer than a corridor's room, and a grid with more nodes than Detour's node pool.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include "engine/core/world.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_system.h"

namespace engine::navigation {
namespace {

/// A grid of `columns` x `rows` unit squares on the ground (y = 0), a square left out where
/// `hole` says so; each square's tag is tags(column, row) (0..4, the flag bit of the same number).
struct GridTile {
  int columns = 0, rows = 0;
  std::vector<int> index;  // node per square, -1 for a hole
  World world;
  NavSystem nav{world};
  NavGraph* graph = nullptr;

  template <class Hole, class Tags>
  GridTile(int c, int r, Hole hole, Tags tags) : columns(c), rows(r), index(size_t(c * r), -1) {
    constexpr int nvp = 6;
    constexpr unsigned short none = 0xffff;
    const float cs = 0.25f, ch = 0.1f;  // a square is 4 cells
    std::vector<unsigned short> verts;
    for (int z = 0; z <= rows; ++z)
      for (int x = 0; x <= columns; ++x) verts.insert(verts.end(), {static_cast<unsigned short>(4 * x), 0,
                                                                     static_cast<unsigned short>(4 * z)});
    auto vert = [&](int x, int z) { return static_cast<unsigned short>(z * (columns + 1) + x); };
    int n = 0;
    for (int z = 0; z < rows; ++z)
      for (int x = 0; x < columns; ++x)
        if (!hole(x, z)) index[size_t(z * columns + x)] = n++;
    auto at = [&](int x, int z) -> unsigned short {
      if (x < 0 || z < 0 || x >= columns || z >= rows) return none;
      const int i = index[size_t(z * columns + x)];
      return i < 0 ? none : static_cast<unsigned short>(i);
    };
    std::vector<unsigned short> polys;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
    for (int z = 0; z < rows; ++z)
      for (int x = 0; x < columns; ++x) {
        if (index[size_t(z * columns + x)] < 0) continue;
        // Corners counter-clockwise seen from above, each edge's neighbour after the corners.
        const unsigned short p[nvp * 2] = {vert(x, z),     vert(x, z + 1), vert(x + 1, z + 1), vert(x + 1, z),
                                           none,           none,           at(x - 1, z),       at(x, z + 1),
                                           at(x + 1, z),   at(x, z - 1),   none,               none};
        polys.insert(polys.end(), p, p + nvp * 2);
        const int tag = tags(x, z);
        areas.push_back(static_cast<unsigned char>(tag));
        flags.push_back(static_cast<unsigned short>(1u << tag));
      }
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = verts.data();
    params.vertCount = int(verts.size() / 3);
    params.polys = polys.data();
    params.polyAreas = areas.data();
    params.polyFlags = flags.data();
    params.polyCount = n;
    params.nvp = nvp;
    params.walkableHeight = 2;
    params.walkableRadius = 0.4f;
    params.walkableClimb = 0.5f;
    params.bmin[0] = params.bmin[1] = params.bmin[2] = 0;
    params.bmax[0] = float(columns);
    params.bmax[1] = 1;
    params.bmax[2] = float(rows);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return;
    NavGraphTile tile;
    tile.bytes.assign(data, data + size);
    dtFree(data);
    tile.tagBit.fill(-1);
    for (int t = 0; t < 5; ++t) tile.tagBit[size_t(t)] = static_cast<int8_t>(t);
    tile.nextBit = 5;
    std::string error;
    std::unique_ptr<NavGraph> made = NavGraph::fromTile(tile, {}, {}, &error);
    EXPECT_NE(made, nullptr) << error;
    if (made) graph = nav.graph(nav.addGraph(std::move(made)));
  }
  /// The node under the middle of a square (invalid for a hole).
  NavNode node(int x, int z) const { return graph->nearest({x + 0.5f, 0, z + 0.5f}).node; }
};

struct Tally {
  int queries = 0, reached = 0, partial = 0, mismatches = 0;
};

/// Random queries from and to the middles of squares (and now and then a point off them), over
/// the masks given; each answer compared with Detour's.
Tally compare(const GridTile& g, int count, const std::vector<int32_t>& masks, std::mt19937& random) {
  Tally t;
  std::uniform_int_distribution<int> column(0, g.columns - 1), row(0, g.rows - 1), kind(0, 3);
  std::uniform_int_distribution<size_t> pickMask(0, masks.size() - 1);
  std::uniform_real_distribution<float> off(-0.5f, 0.5f);
  std::vector<NavNode> own, detour;
  for (int i = 0; i < count; ++i) {
    const int ax = column(random), az = row(random), bx = column(random), bz = row(random);
    const NavNode a = g.node(ax, az), b = g.node(bx, bz);
    if (!a.valid() || !b.valid()) continue;
    glm::vec3 pa(ax + 0.5f, 0, az + 0.5f), pb(bx + 0.5f, 0, bz + 0.5f);
    if (kind(random) == 0) pa += glm::vec3(off(random), off(random), off(random));
    const int32_t mask = masks[pickMask(random)];
    const bool ownReached = g.graph->searchNodes(a, pa, b, pb, mask, own);
    const bool detourReached = g.graph->searchNodes(a, pa, b, pb, mask, detour, true);
    ++t.queries;
    if (detourReached) ++t.reached;
    else if (!detour.empty()) ++t.partial;
    if ((ownReached != detourReached || own != detour) && ++t.mismatches <= 5)
      ADD_FAILURE() << "from (" << ax << ", " << az << ") to (" << bx << ", " << bz << ") mask " << mask << ": own "
                    << own.size() << " nodes, Detour " << detour.size();
  }
  return t;
}

TEST(NavSearch, GridsWhereRoutesTieGetDetoursCorridorsNodeForNode) {
  std::mt19937 random(41);
  struct Case {
    const char* what;
    int columns, rows;
    int holesInTen;  // squares left out, of ten
    bool tagged;     // tags 0..2 at random (else every square tag 1)
  } cases[] = {
      {"an open grid", 24, 24, 0, false},
      {"a grid with holes", 30, 20, 2, false},
      {"a grid of mixed tags with holes", 28, 28, 1, true},
  };
  for (const Case& k : cases) {
    std::uniform_int_distribution<int> ten(0, 9), tag(0, 2);
    std::vector<int> holes, tags;
    for (int i = 0; i < k.columns * k.rows; ++i) {
      holes.push_back(ten(random) < k.holesInTen ? 1 : 0);
      tags.push_back(k.tagged ? tag(random) : 1);
    }
    GridTile g(
        k.columns, k.rows, [&](int x, int z) { return holes[size_t(z * k.columns + x)] != 0; },
        [&](int x, int z) { return tags[size_t(z * k.columns + x)]; });
    ASSERT_NE(g.graph, nullptr) << k.what;
    EXPECT_TRUE(g.graph->searchesOwnCopy()) << k.what;
    const Tally t = compare(g, 3000, {kAnyTag, 2, 3, 6, 7}, random);
    EXPECT_EQ(t.mismatches, 0) << k.what;
    EXPECT_GT(t.reached, t.queries / 4) << k.what;
    if (k.holesInTen > 0 || k.tagged) {
      EXPECT_GT(t.partial, 10) << k.what;
    }
  }
}

/// Whether two computed paths are the same: state, nodes and corners bit for bit.
bool samePath(const NavPath& a, const NavPath& b) {
  if (a.state != b.state || a.nodes != b.nodes || a.corners.size() != b.corners.size()) return false;
  return a.corners.empty() ||
         std::memcmp(a.corners.data(), b.corners.data(), a.corners.size() * sizeof(glm::vec3)) == 0;
}

TEST(NavSearch, PathsOverGridsAreDetoursCornerForCorner) {
  // The grid's corners and portals line up: string pulling meets collinear corners, equal
  // points and portals passing through the apex, where the funnel's tests decide on zero areas.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> ten(0, 9);
  std::vector<int> holes;
  for (int i = 0; i < 26 * 22; ++i) holes.push_back(ten(random) < 2 ? 1 : 0);
  GridTile g(26, 22, [&](int x, int z) { return holes[size_t(z * 26 + x)] != 0; }, [](int, int) { return 1; });
  ASSERT_NE(g.graph, nullptr);
  std::uniform_real_distribution<float> x(-1, 27), z(-1, 23), y(-0.5f, 0.5f);
  std::uniform_int_distribution<int> kind(0, 2), corner(0, 26);
  int done = 0, mismatches = 0;
  for (int i = 0; i < 3000; ++i) {
    NavPath own, detour;
    // Ends anywhere, on the squares' corners and edges, or in their middles.
    auto point = [&] {
      switch (kind(random)) {
        case 0: return glm::vec3(x(random), y(random), z(random));
        case 1: return glm::vec3(float(corner(random) % 27), 0, float(corner(random) % 23));
        default: return glm::vec3(float(corner(random) % 26) + 0.5f, 0, float(corner(random) % 22) + 0.5f);
      }
    };
    own.request.start = detour.request.start = point();
    own.request.end = detour.request.end = point();
    g.graph->computePath(own);
    g.graph->computePath(detour, true);
    if (detour.succeeded()) ++done;
    NavPath again;  // the same request once more
    again.request = own.request;
    g.graph->computePath(again);
    if ((!samePath(own, detour) || !samePath(again, detour)) && ++mismatches <= 5)
      ADD_FAILURE() << "from (" << own.request.start.x << ", " << own.request.start.z << ") to (" << own.request.end.x
                    << ", " << own.request.end.z << "): own " << own.corners.size() << " corners, Detour "
                    << detour.corners.size();
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(done, 1000);
}

TEST(NavSearch, APathAskedAgainIsAnsweredForTheGraphAsItIsNow) {
  GridTile g(20, 20, [](int, int) { return false; }, [](int, int) { return 1; });
  ASSERT_NE(g.graph, nullptr);
  auto ask = [&](int32_t mask) {
    NavPath own, detour;
    own.request.start = detour.request.start = {2.5f, 0, 2.5f};
    own.request.end = detour.request.end = {17.5f, 0, 17.5f};
    own.request.tagMask = detour.request.tagMask = mask;
    g.graph->computePath(own);
    g.graph->computePath(detour, true);
    EXPECT_TRUE(samePath(own, detour)) << "mask " << mask;
    return own;
  };
  const NavPath open = ask(2);
  ASSERT_TRUE(open.succeeded());
  EXPECT_TRUE(samePath(ask(2), open)) << "asked again";
  // A wall of tag 2 across the whole grid: the same ends and mask fail now, a mask with tag 2
  // crosses it; asked in turn, each mask keeps its own answer.
  ASSERT_GT(g.graph->applyRegion(NavRegion::box({10, 0, 9.5f}, {10, 10, 0.5f}, 0, 2)), 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(ask(2).succeeded()) << "round " << round;
    EXPECT_TRUE(ask(6).succeeded()) << "round " << round;
  }
  // The wall opened again: the first answer once more.
  ASSERT_GT(g.graph->applyRegion(NavRegion::box({10, 0, 9.5f}, {10, 10, 0.5f}, 0, 1)), 0);
  EXPECT_TRUE(samePath(ask(2), open));
}

TEST(NavSearch, ARetaggedGridIsSearchedWithItsNewTags) {
  std::mt19937 random(7);
  GridTile g(20, 20, [](int, int) { return false; }, [](int, int) { return 1; });
  ASSERT_NE(g.graph, nullptr);
  // A wall of tag 2 across the grid with one gap, then the gap closed too: the walkers of tag 1
  // go through the gap, then cannot cross.
  g.graph->applyRegion(NavRegion::box({10, 0, 9.5f}, {10, 10, 0.5f}, 0, 2));
  g.graph->applyRegion(NavRegion::box({3.5f, 0, 9.5f}, {0.5f, 10, 0.5f}, 0, 1));
  std::vector<NavNode> own, detour;
  ASSERT_TRUE(g.graph->searchNodes(g.node(15, 2), {15.5f, 0, 2.5f}, g.node(15, 17), {15.5f, 0, 17.5f}, 2, own));
  ASSERT_TRUE(g.graph->searchNodes(g.node(15, 2), {15.5f, 0, 2.5f}, g.node(15, 17), {15.5f, 0, 17.5f}, 2, detour, true));
  EXPECT_EQ(own, detour);
  EXPECT_NE(std::find(own.begin(), own.end(), g.node(3, 9)), own.end()) << "the corridor goes through the gap";
  g.graph->applyRegion(NavRegion::box({3.5f, 0, 9.5f}, {0.5f, 10, 0.5f}, 0, 2));
  EXPECT_FALSE(g.graph->searchNodes(g.node(15, 2), {15.5f, 0, 2.5f}, g.node(15, 17), {15.5f, 0, 17.5f}, 2, own));
  EXPECT_FALSE(
      g.graph->searchNodes(g.node(15, 2), {15.5f, 0, 2.5f}, g.node(15, 17), {15.5f, 0, 17.5f}, 2, detour, true));
  EXPECT_EQ(own, detour);
  EXPECT_FALSE(own.empty()) << "a search that cannot reach the goal gives the corridor to the node nearest to it";
  const Tally t = compare(g, 2000, {kAnyTag, 2, 4, 6}, random);
  EXPECT_EQ(t.mismatches, 0);
}

TEST(NavSearch, ACorridorLongerThanItsRoomKeepsItsStartEndAsDetoursDoes) {
  // A strip of 1,100 squares: end to end is more than the 1,024 nodes a corridor holds.
  GridTile g(1100, 1, [](int, int) { return false; }, [](int, int) { return 1; });
  ASSERT_NE(g.graph, nullptr);
  ASSERT_TRUE(g.graph->searchesOwnCopy());
  std::vector<NavNode> own, detour;
  const bool ownReached = g.graph->searchNodes(g.node(0, 0), {0.5f, 0, 0.5f}, g.node(1099, 0), {1099.5f, 0, 0.5f},
                                               kAnyTag, own);
  const bool detourReached = g.graph->searchNodes(g.node(0, 0), {0.5f, 0, 0.5f}, g.node(1099, 0),
                                                  {1099.5f, 0, 0.5f}, kAnyTag, detour, true);
  EXPECT_TRUE(detourReached) << "the search reached the goal; the corridor it wrote does not";
  EXPECT_EQ(ownReached, detourReached);
  ASSERT_EQ(own.size(), 1024u);
  EXPECT_EQ(own, detour);
  EXPECT_EQ(own.front(), g.node(0, 0));
  EXPECT_EQ(own.back(), g.node(1023, 0));
}

TEST(NavSearch, AGraphWithMoreNodesThanDetoursPoolIsSearchedByDetour) {
  // 70 x 70 = 4,900 nodes: Detour's search can run out of its 4,096 nodes, which the own copy
  // does not copy, so the graph leaves every search to Detour.
  GridTile g(70, 70, [](int, int) { return false; }, [](int, int) { return 1; });
  ASSERT_NE(g.graph, nullptr);
  EXPECT_FALSE(g.graph->searchesOwnCopy());
  std::vector<NavNode> own, detour;
  const bool ownReached =
      g.graph->searchNodes(g.node(0, 0), {0.5f, 0, 0.5f}, g.node(69, 69), {69.5f, 0, 69.5f}, kAnyTag, own);
  const bool detourReached =
      g.graph->searchNodes(g.node(0, 0), {0.5f, 0, 0.5f}, g.node(69, 69), {69.5f, 0, 69.5f}, kAnyTag, detour, true);
  EXPECT_EQ(ownReached, detourReached);
  EXPECT_EQ(own, detour);
  EXPECT_FALSE(own.empty());
}

}  // namespace
}  // namespace engine::navigation
