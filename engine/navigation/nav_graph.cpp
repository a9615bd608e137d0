#include "engine/navigation/nav_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include "engine/core/same_bits.h"
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/log.h"
#include "engine/navigation/nav_search.h"
#include "engine/navigation/nav_tile_check.h"

namespace engine::navigation {

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "navigation nodes keep 32-bit polygon refs");

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;
constexpr int kFleePolys = 1024;
constexpr size_t kUsualConnectivityMasks = 4;

struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

const float* f3(const glm::vec3& v) { return &v.x; }
glm::vec3 v3(const float* f) { return {f[0], f[1], f[2]}; }

// dtQueryFilter::passFilter is inline inside the Detour library (not exported), so the same
// test is repeated here for the checks made outside Detour's own queries.
bool passes(const dtQueryFilter& f, const dtPoly* poly) {
  return poly && (poly->flags & f.getIncludeFlags()) != 0 && (poly->flags & f.getExcludeFlags()) == 0;
}

}  // namespace

struct NavGraph::Impl {
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  const dtMeshTile* tile = nullptr;
  dtPolyRef base = 0;
  std::array<int, kMaxTag + 1> tagBit;  // flag bit of each tag, -1 when unassigned
  int nextBit = 0;
  std::vector<glm::vec3> centers;  // per polygon index
  // Connected regions per flag mask: region id per polygon index, 0 when the polygon is excluded.
  struct Regions {
    uint16_t flags;
    std::vector<uint32_t> ids;
  };
  mutable std::vector<Regions> regions;
  mutable std::vector<int> regionStack;  // the flood fill's, kept with its room
  // Answers kept with what they depend on (see goalNearest, NavGraph::nearest, polyHeight and
  // includeFlags below).
  struct GoalMemo {
    bool valid = false;
    glm::vec3 p{0};
    int32_t tagMask = 0;
    uint64_t revision = 0;
    int tagsVersion = 0;
    NearestPoint answer;
  };
  struct HeightMemo {
    dtPolyRef ref = 0;
    float x = 0, z = 0, height = 0;
    bool over = false;
  };
  struct MaskFlags {
    int32_t tagMask = 0;
    int tagsVersion = -1;
    uint16_t flags = 0;
  };
  // What one thread's queries write while they run: the own search's marks and open list,
  // Detour's query object (its node pools), the flee search's lists and the kept answers (each
  // a function of its key alone, so which thread kept what changes no answer). The graph keeps
  // one for the main thread (`own`); a NavSystem that computes paths on worker threads gives the
  // graph one per worker (prepareWorkers) before play. Everything else the queries read is left
  // unchanged while they run.
  struct Scratch {
    dtNavMeshQuery* query = nullptr;  // own: the graph's query; a worker's: its ownQuery
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> ownQuery;
    NavSearch::Scratch search;
    std::vector<dtPolyRef> fleePolys = std::vector<dtPolyRef>(kFleePolys);
    std::vector<dtPolyRef> fleeParents = std::vector<dtPolyRef>(kFleePolys);
    std::vector<float> fleeCosts = std::vector<float>(kFleePolys);
    GoalMemo goalMemo;
    std::array<GoalMemo, 2> searchMemo;
    size_t searchMemoNewest = 0;
    HeightMemo heightMemo;
    std::array<MaskFlags, 4> maskFlags{};
    size_t nextMaskFlags = 0;
  };
  mutable Scratch own;
  std::vector<std::unique_ptr<Scratch>> workers;
  /// Part 0 is the main thread's; part i the scratch of worker i (below workers.size() + 1).
  Scratch& scratchOf(int part) const { return part == 0 ? own : *workers[size_t(part - 1)]; }
  /// A scratch for each of `count` workers (made now: a query, the search's lists).
  bool prepareWorkers(int count) {
    while (int(workers.size()) < count) {
      auto w = std::make_unique<Scratch>();
      w->ownQuery.reset(dtAllocNavMeshQuery());
      if (!w->ownQuery || dtStatusFailed(w->ownQuery->init(mesh.get(), kQueryNodes))) return false;
      w->query = w->ownQuery.get();
      if (ownSearch) search.prepare(w->search);
      workers.push_back(std::move(w));
    }
    return true;
  }
  // The path search's own copy of the adjacency (nav_search.h), used when it answers what
  // Detour's findPath answers: one tile whose links all stay inside it, no off-mesh links, and
  // no more polygons than Detour's node pool (so Detour never runs out of nodes either).
  mutable NavSearch search;
  bool ownSearch = false;
  void makeSearchCopy() {
    ownSearch = false;
    const dtMeshHeader& h = *tile->header;
    if (!oneTile || h.offMeshConCount != 0 || h.polyCount > kQueryNodes || h.polyCount <= 0) return;
    for (int i = 0; i < h.polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() != DT_POLYTYPE_GROUND) return;
      for (unsigned l = p.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        const dtLink& link = tile->links[l];
        if (link.ref && (!validRef(link.ref) || link.side != 0xff)) return;
      }
    }
    search.reset(uint32_t(h.polyCount));
    for (int a = 0; a < DT_MAX_AREAS; ++a) search.setAreaCost(uint8_t(a), baseFilter.getAreaCost(a));
    for (int i = 0; i < h.polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      search.beginNode(uint32_t(i), p.flags, p.getArea());
      for (unsigned l = p.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        const dtPolyRef nb = tile->links[l].ref;
        if (!nb) continue;  // Detour skips these
        // Detour's portal to that neighbour (getPortalPoints: the edge of the first link of this
        // polygon to it, an internal link, so not clamped); its midpoint is the neighbour's
        // position when first reached from here.
        const dtLink* first = nullptr;
        for (unsigned k = p.firstLink; k != DT_NULL_LINK && !first; k = tile->links[k].next)
          if (tile->links[k].ref == nb) first = &tile->links[k];
        NavSearch::Portal portal;
        dtVcopy(portal.left, &tile->verts[p.verts[first->edge] * 3]);
        dtVcopy(portal.right, &tile->verts[p.verts[(first->edge + 1) % int(p.vertCount)] * 3]);
        search.addEdge(uint32_t(polyIndex(nb)), portal);
      }
    }
    search.finish();
    search.prepare(own.search);
    for (auto& w : workers) search.prepare(w->search);
    ownSearch = true;
  }
  // Detour's closestPointOnPolyBoundary for a valid reference, read from the tile straight away.
  void closestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const {
    const dtPoly& p = polyOfValid(ref);
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = p.vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[p.verts[i] * 3]);
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget)) {
      dtVcopy(closest, pos);
      return;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
      if (edged[i] < dmin) {
        dmin = edged[i];
        imin = i;
      }
    dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
  }
  // Detour's appendVertex.
  static dtStatus appendCorner(const float* pos, unsigned char flags, dtPolyRef ref, float* straight,
                               unsigned char* straightFlags, dtPolyRef* straightRefs, int* count, int room) {
    if (*count > 0 && dtVequal(&straight[(*count - 1) * 3], pos)) {
      straightFlags[*count - 1] = flags;
      straightRefs[*count - 1] = ref;
      return DT_IN_PROGRESS;
    }
    dtVcopy(&straight[*count * 3], pos);
    straightFlags[*count] = flags;
    straightRefs[*count] = ref;
    ++*count;
    if (*count >= room) return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
    if (flags == DT_STRAIGHTPATH_END) return DT_SUCCESS;
    return DT_IN_PROGRESS;
  }
  // String pulling through a corridor: Detour's findStraightPath (no crossings asked) or, over
  // the own copy, the same funnel with the portals read from it (every step of a corridor the
  // copy's search gave crosses one of its edges; the polygons are all ground polygons).
  dtStatus straightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                        float* straight, unsigned char* straightFlags, dtPolyRef* straightRefs, int* count, int room,
                        bool askDetour, Scratch& s) const {
    bool own = ownSearch && !askDetour && pathSize > 0 && room > 0 && dtVisfinite(startPos) && dtVisfinite(endPos);
    for (int i = 0; own && i < pathSize; ++i) own = validRef(path[i]);
    for (int i = 0; own && i + 1 < pathSize; ++i)
      own = search.portal(uint32_t(polyIndex(path[i])), uint32_t(polyIndex(path[i + 1]))) != nullptr;
    if (!own)
      return s.query->findStraightPath(startPos, endPos, path, pathSize, straight, straightFlags, straightRefs, count,
                                       room);
    *count = 0;
    float closestStart[3], closestEnd[3];
    closestOnBoundary(path[0], startPos, closestStart);
    closestOnBoundary(path[pathSize - 1], endPos, closestEnd);
    dtStatus stat =
        appendCorner(closestStart, DT_STRAIGHTPATH_START, path[0], straight, straightFlags, straightRefs, count, room);
    if (stat != DT_IN_PROGRESS) return stat;
    if (pathSize > 1) {
      float apex[3], portalLeft[3], portalRight[3];
      dtVcopy(apex, closestStart);
      dtVcopy(portalLeft, apex);
      dtVcopy(portalRight, apex);
      int apexIndex = 0, leftIndex = 0, rightIndex = 0;
      dtPolyRef leftRef = path[0], rightRef = path[0];
      for (int i = 0; i < pathSize; ++i) {
        const float* left;
        const float* right;
        if (i + 1 < pathSize) {
          const NavSearch::Portal* portal = search.portal(uint32_t(polyIndex(path[i])), uint32_t(polyIndex(path[i + 1])));
          left = portal->left;
          right = portal->right;
          // Starting really close to the first portal: on to the next.
          if (i == 0) {
            float t;
            if (dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
          }
        } else {
          left = closestEnd;
          right = closestEnd;
        }
        if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
          if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
            dtVcopy(portalRight, right);
            rightRef = (i + 1 < pathSize) ? path[i + 1] : 0;
            rightIndex = i;
          } else {
            dtVcopy(apex, portalLeft);
            apexIndex = leftIndex;
            const unsigned char flags = leftRef ? 0 : DT_STRAIGHTPATH_END;
            stat = appendCorner(apex, flags, leftRef, straight, straightFlags, straightRefs, count, room);
            if (stat != DT_IN_PROGRESS) return stat;
            dtVcopy(portalLeft, apex);
            dtVcopy(portalRight, apex);
            leftIndex = apexIndex;
            rightIndex = apexIndex;
            i = apexIndex;
            continue;
          }
        }
        if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
          if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
            dtVcopy(portalLeft, left);
            leftRef = (i + 1 < pathSize) ? path[i + 1] : 0;
            leftIndex = i;
          } else {
            dtVcopy(apex, portalRight);
            apexIndex = rightIndex;
            const unsigned char flags = rightRef ? 0 : DT_STRAIGHTPATH_END;
            stat = appendCorner(apex, flags, rightRef, straight, straightFlags, straightRefs, count, room);
            if (stat != DT_IN_PROGRESS) return stat;
            dtVcopy(portalLeft, apex);
            dtVcopy(portalRight, apex);
            leftIndex = apexIndex;
            rightIndex = apexIndex;
            i = apexIndex;
            continue;
          }
        }
      }
    }
    appendCorner(closestEnd, DT_STRAIGHTPATH_END, 0, straight, straightFlags, straightRefs, count, room);
    return DT_SUCCESS | ((*count >= room) ? DT_BUFFER_TOO_SMALL : 0);
  }
  // A path search, Detour's findPath or the own copy's: the corridor into `polys` (its count
  // into `count`); false when the search fails; `reached` whether it ends at `goal`.
  bool findNodes(dtPolyRef start, dtPolyRef goal, const float* from, const float* to, const dtQueryFilter& f,
                 dtPolyRef* polys, int* count, bool* reached, bool askDetour, Scratch& s) const {
    *count = 0;
    *reached = false;
    const bool finite = std::isfinite(from[0]) && std::isfinite(from[1]) && std::isfinite(from[2]) &&
                        std::isfinite(to[0]) && std::isfinite(to[1]) && std::isfinite(to[2]);
    if (ownSearch && !askDetour && finite && validRef(start) && validRef(goal)) {
      const NavSearch::Result r = search.search(s.search, uint32_t(polyIndex(start)), uint32_t(polyIndex(goal)), from,
                                                to, f.getIncludeFlags(), std::span<uint32_t>(polys, kMaxPathPolys));
      for (int i = 0; i < r.count; ++i) polys[i] = base | polys[i];
      *count = r.count;
      *reached = r.reached;
      return r.count > 0;
    }
    const dtStatus st = s.query->findPath(start, goal, from, to, &f, polys, count, kMaxPathPolys);
    if (dtStatusFailed(st) || *count == 0) return false;
    *reached = (st & DT_PARTIAL_RESULT) == 0;
    return true;
  }

  Impl() { tagBit.fill(-1); }

  int bitFor(int tag) {
    if (tag < 0 || tag > kMaxTag) return -1;
    if (tagBit[size_t(tag)] >= 0) return tagBit[size_t(tag)];
    if (nextBit >= 16) {
      log::error("Navigation graph: more than 16 distinct tags; tag " + std::to_string(tag) +
                 " cannot be stored and its nodes are unwalkable");
      return -1;
    }
    tagBit[size_t(tag)] = nextBit++;
    tagsChanged();
    return tagBit[size_t(tag)];
  }
  uint16_t flagsOf(int tag) {
    int bit = bitFor(tag);
    return bit < 0 ? uint16_t(0) : uint16_t(1u << bit);
  }
  uint16_t includeFlags(int32_t tagMask) const { return includeFlags(tagMask, own); }
  uint16_t includeFlags(int32_t tagMask, Scratch& s) const {
    if (tagMask == kAnyTag) return 0xffff;
    for (const MaskFlags& m : s.maskFlags)
      if (m.tagsVersion == tagsVersion && m.tagMask == tagMask) return m.flags;
    uint16_t f = 0;
    for (int t = 0; t <= kMaxTag; ++t)
      if (((uint32_t(tagMask) >> t) & 1u) && tagBit[size_t(t)] >= 0) f |= uint16_t(1u << tagBit[size_t(t)]);
    s.maskFlags[s.nextMaskFlags] = {tagMask, tagsVersion, f};
    s.nextMaskFlags = (s.nextMaskFlags + 1) % s.maskFlags.size();
    return f;
  }
  // Queries run several times per walker and frame: Detour's filter constructor fills its whole
  // area-cost table, so the filters are copied from one made once, and the flags of the last few
  // tag masks are kept (until a tag gets a flag bit).
  dtQueryFilter filter(int32_t tagMask, Scratch& s) const {
    dtQueryFilter f = baseFilter;
    f.setIncludeFlags(includeFlags(tagMask, s));
    f.setExcludeFlags(0);
    return f;
  }
  void tagsChanged() { ++tagsVersion; }
  // Detour's height of a polygon at a point is a function of the polygon and the point's x and z
  // alone; a walker asks for the same one twice a frame (its clamped next position, then the end
  // of its move there), so the last answer is kept. `ref` must be valid.
  bool polyHeight(dtPolyRef ref, const float* pos, float* height, Scratch& s) const {
    HeightMemo& heightMemo = s.heightMemo;
    if (heightMemo.ref == ref && sameBits(heightMemo.x, pos[0]) &&
        sameBits(heightMemo.z, pos[2])) {
      if (heightMemo.over) *height = heightMemo.height;
      return heightMemo.over;
    }
    float h = 0;
    const bool over = levelPolyHeight(ref, pos, &h, s);
    heightMemo = {ref, pos[0], pos[2], h, over};
    if (over) *height = h;
    return over;
  }
  // A ground polygon whose vertices and detail vertices all share one height (not -0) answers
  // that height wherever Detour's point-in-polygon test puts the point over it: every detail
  // triangle then interpolates a + 0 * u + 0 * v and every detail edge a + 0 * t, which is a bit
  // for bit. The detail triangles are not walked. Other polygons ask Detour.
  bool levelPolyHeight(dtPolyRef ref, const float* pos, float* height, Scratch& s) const {
    const int ip = polyIndex(ref);
    if (ip >= 0 && size_t(ip) < levelHeight.size() && !std::isnan(levelHeight[size_t(ip)])) {
      const InnerBox& b = innerBox[size_t(ip)];
      const float px = pos[0], pz = pos[2];
      if (!(b.x0 <= px && px <= b.x1 && b.z0 <= pz && pz <= b.z1) && !pointInPolygon(tile->polys[ip], pos)) return false;
      *height = levelHeight[size_t(ip)];
      return true;
    }
    return dtStatusSucceed(s.query->getPolyHeight(ref, pos, height));
  }
  // Detour's point-in-polygon test (dtPointInPolygon: the crossing test in x and z, the same
  // operations in the same order, so the same answer bit for bit) read straight from the tile's
  // vertices instead of from a copy of the polygon's.
  bool pointInPolygon(const dtPoly& p, const float* pos) const {
    const float* v = tile->verts;
    const float px = pos[0], pz = pos[2];
    bool inside = false;
    for (int i = 0, j = p.vertCount - 1; i < p.vertCount; j = i++) {
      const float* vi = &v[p.verts[i] * 3];
      const float* vj = &v[p.verts[j] * 3];
      if (((vi[2] > pz) != (vj[2] > pz)) && (px < (vj[0] - vi[0]) * (pz - vi[2]) / (vj[2] - vi[2]) + vi[0]))
        inside = !inside;
    }
    return inside;
  }
  // A graph is one tile. Its references are checked here as dtNavMesh::isValidPolyRef checks them
  // (non-zero, the tile's salt, a polygon index below the tile's count) without the call into
  // Detour; a mesh of more than one tile slot asks Detour.
  bool oneTile = false;
  unsigned saltShift = 0, saltMask = 0, polyMask = 0, tileSalt = 0, polyCount = 0;
  void learnRefLayout() {
    const dtNavMesh& m = *mesh;
    oneTile = m.getMaxTiles() == 1 && m.decodePolyIdTile(~dtPolyRef(0)) == 0;
    polyMask = m.decodePolyIdPoly(~dtPolyRef(0));
    saltMask = m.decodePolyIdSalt(~dtPolyRef(0));
    saltShift = 0;
    while (saltShift < 32 && ((polyMask >> saltShift) & 1u)) ++saltShift;
    tileSalt = tile->salt;
    polyCount = unsigned(tile->header->polyCount);
    // The layout read back must be Detour's own decoding of every reference of the tile.
    for (unsigned i = 0; oneTile && i < polyCount; ++i) {
      const dtPolyRef r = base | dtPolyRef(i);
      oneTile = ((r >> saltShift) & saltMask) == m.decodePolyIdSalt(r) && (r & polyMask) == m.decodePolyIdPoly(r);
    }
  }
  bool validNode(int graphIndex, NavNode node) const { return node.graph == graphIndex && validRef(node.ref); }
  bool validRef(dtPolyRef ref) const {
    if (!oneTile) return mesh && mesh->isValidPolyRef(ref);
    return ref && ((ref >> saltShift) & saltMask) == tileSalt && (ref & polyMask) < polyCount;
  }
  /// The polygon of a valid reference.
  const dtPoly& polyOfValid(dtPolyRef ref) const {
    if (!oneTile) {
      const dtMeshTile* t = nullptr;
      const dtPoly* p = nullptr;
      mesh->getTileAndPolyByRefUnsafe(ref, &t, &p);
      return *p;
    }
    return tile->polys[ref & polyMask];
  }
  // One piece of moveAlongSurface through Detour's search (the target is not over `ref`): moves
  // `at` and `ref` to where the search ends, `over` telling whether `at` lies over `ref` with its
  // height read from it; false when the search fails. Kept out of line: its filter and lists are
  // a large frame the usual pieces (over their node) do not need.
  [[gnu::noinline]] bool searchPiece(dtPolyRef& ref, float* at, glm::vec3 target, int32_t tagMask, bool& over) const {
    const dtQueryFilter f = filter(tagMask, own);
    float result[3];
    float h = 0;
    dtPolyRef visited[16];
    int n = 0;
    if (dtStatusFailed(query->moveAlongSurface(ref, at, &target.x, &f, result, visited, &n, 16)) || n == 0) return false;
    ref = visited[n - 1];
    h = result[1];
    over = polyOfValid(ref).getType() == DT_POLYTYPE_GROUND ? polyHeight(ref, result, &h, own)
                                                           : dtStatusSucceed(query->getPolyHeight(ref, result, &h));
    if (over) result[1] = h;
    std::memcpy(at, result, 3 * sizeof(float));
    return true;
  }
  std::vector<float> levelHeight;  // per polygon index: its one height, NaN when not level
  // Per level polygon, a box of points the crossing test surely finds inside (empty: x0 > x1).
  // The polygon is simple (no two edges but neighbours meet) and the box's corners lie inside
  // every edge's line by at least twice m = 2^-18 of the largest coordinate: every point of the
  // box then does too, lies in the polygon's interior, and every edge the test crosses meets the
  // point's row at least 2m from it in x, while the test's own x (a difference, a product, a
  // quotient and a sum, each rounded) is off by less than 2^-20 of the largest coordinate: each
  // of its comparisons goes as exact arithmetic would, and the count is odd. Points in the box
  // skip the test; the rest take it.
  struct InnerBox {
    float x0 = 1, x1 = 0, z0 = 1, z1 = 0;
  };
  std::vector<InnerBox> innerBox;
  void findInnerBoxes() {
    const int n = tile->header->polyCount;
    innerBox.assign(size_t(n), InnerBox{});
    for (int i = 0; i < n; ++i)
      if (size_t(i) < levelHeight.size() && !std::isnan(levelHeight[size_t(i)])) innerBox[size_t(i)] = innerBoxOf(tile->polys[i]);
  }
  InnerBox innerBoxOf(const dtPoly& p) const {
    const int nv = p.vertCount;
    if (nv < 3 || nv > DT_VERTS_PER_POLYGON) return {};
    double x[DT_VERTS_PER_POLYGON], z[DT_VERTS_PER_POLYGON];
    double largest = 0, cx = 0, cz = 0;
    double xmin = INFINITY, xmax = -INFINITY, zmin = INFINITY, zmax = -INFINITY;
    for (int k = 0; k < nv; ++k) {
      x[k] = tile->verts[p.verts[k] * 3];
      z[k] = tile->verts[p.verts[k] * 3 + 2];
      if (!std::isfinite(x[k]) || !std::isfinite(z[k])) return {};
      largest = std::max({largest, std::abs(x[k]), std::abs(z[k])});
      cx += x[k];
      cz += z[k];
      xmin = std::min(xmin, x[k]);
      xmax = std::max(xmax, x[k]);
      zmin = std::min(zmin, z[k]);
      zmax = std::max(zmax, z[k]);
    }
    cx /= nv;
    cz /= nv;
    auto orient = [](double ax, double az, double bx, double bz, double px, double pz) {
      return (bx - ax) * (pz - az) - (bz - az) * (px - ax);
    };
    // Simple: edges that are not neighbours share no point (a doubtful case gives no box).
    const double tiny = largest * largest * 1e-12 + 1e-300;
    for (int a = 0; a < nv; ++a)
      for (int b = a + 1; b < nv; ++b) {
        if (b == a + 1 || (a == 0 && b == nv - 1)) continue;
        const int a1 = (a + 1) % nv, b1 = (b + 1) % nv;
        const double o1 = orient(x[a], z[a], x[a1], z[a1], x[b], z[b]);
        const double o2 = orient(x[a], z[a], x[a1], z[a1], x[b1], z[b1]);
        const double o3 = orient(x[b], z[b], x[b1], z[b1], x[a], z[a]);
        const double o4 = orient(x[b], z[b], x[b1], z[b1], x[a1], z[a1]);
        if (std::abs(o1) <= tiny || std::abs(o2) <= tiny || std::abs(o3) <= tiny || std::abs(o4) <= tiny) return {};
        if ((o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0)) return {};
      }
    double area2 = 0;
    for (int k = 0; k < nv; ++k) area2 += x[k] * z[(k + 1) % nv] - x[(k + 1) % nv] * z[k];
    if (!(std::abs(area2) > tiny)) return {};
    const double side = area2 > 0 ? 1 : -1;
    const double wanted = 2 * (largest * 0x1p-18 + 1e-30);
    auto insideBy = [&](double px, double pz) {
      for (int k = 0; k < nv; ++k) {
        const int k1 = (k + 1) % nv;
        const double len = std::hypot(x[k1] - x[k], z[k1] - z[k]);
        if (!(len > 0)) return false;
        if (!(side * orient(x[k], z[k], x[k1], z[k1], px, pz) >= wanted * len * (1 + 1e-9))) return false;
      }
      return true;
    };
    // The bounding box shrunk toward the vertices' mean: the largest scale whose float corners
    // pass.
    auto boxAt = [&](double t) {
      InnerBox b{float(cx + t * (xmin - cx)), float(cx + t * (xmax - cx)), float(cz + t * (zmin - cz)),
                 float(cz + t * (zmax - cz))};
      if (!(b.x0 <= b.x1 && b.z0 <= b.z1)) return InnerBox{};
      for (const double bx : {double(b.x0), double(b.x1)})
        for (const double bz : {double(b.z0), double(b.z1)})
          if (!insideBy(bx, bz)) return InnerBox{};
      return b;
    };
    InnerBox best = boxAt(0);
    if (!(best.x0 <= best.x1)) return {};
    double lo = 0, hi = 1;
    for (int step = 0; step < 30; ++step) {
      const double mid = (lo + hi) / 2;
      const InnerBox b = boxAt(mid);
      if (b.x0 <= b.x1) {
        best = b;
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return best;
  }
  void findLevelPolygons() {
    const int n = tile->header->polyCount;
    levelHeight.assign(size_t(n), std::numeric_limits<float>::quiet_NaN());
    if (!tile->detailMeshes) return;
    for (int i = 0; i < n; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3) continue;
      const dtPolyDetail& d = tile->detailMeshes[i];
      if (d.triCount == 0) continue;
      const float y = tile->verts[p.verts[0] * 3 + 1];
      if (!std::isfinite(y) || (y == 0 && std::signbit(y))) continue;
      bool level = true;
      for (int k = 0; k < p.vertCount && level; ++k) level = tile->verts[p.verts[k] * 3 + 1] == y;
      for (int k = 0; k < int(d.vertCount) && level; ++k) level = tile->detailVerts[(d.vertBase + unsigned(k)) * 3 + 1] == y;
      if (level) levelHeight[size_t(i)] = y;
    }
  }
  // Requesters often share a goal (a crowd going for the knight): the nearest point to the last
  // goal is kept with what it depends on (the point bit for bit, the tag mask, the graph's
  // revision and tag bits). A query without a hint is a function of those alone. The last two
  // searches of nearest() (ones whose hint did not answer) are kept the same way, the older
  // replaced: a point asked for again and again between others (many crowd members' polls ask
  // for the knight's node in one frame, each after its own) keeps its answer.
  NearestPoint goalNearest(const NavGraph& g, glm::vec3 p, int32_t tagMask, uint64_t revision, int part) const {
    GoalMemo& m = scratchOf(part).goalMemo;
    if (m.valid && m.tagMask == tagMask && m.revision == revision && m.tagsVersion == tagsVersion &&
        sameBits(m.p, p))
      return m.answer;
    const NearestPoint answer = g.nearestOn(part, p, tagMask, {});
    m = {true, p, tagMask, revision, tagsVersion, answer};
    return answer;
  }
  dtQueryFilter baseFilter;
  int tagsVersion = 0;
  int polyIndex(dtPolyRef ref) const { return oneTile ? int(ref & polyMask) : int(mesh->decodePolyIdPoly(ref)); }
  const dtPoly* poly(dtPolyRef ref) const {
    const dtMeshTile* t = nullptr;
    const dtPoly* p = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &t, &p))) return nullptr;
    return p;
  }
  const Regions& regionsFor(uint16_t flags) const;
  void rebuildRegions(Regions& r) const;
};

void NavGraph::Impl::rebuildRegions(Regions& r) const {
  int n = tile->header->polyCount;
  r.ids.assign(size_t(n), 0);
  uint32_t next = 1;
  std::vector<int>& stack = regionStack;
  if (stack.capacity() < size_t(n)) stack.reserve(size_t(n));  // never more than every polygon
  for (int i = 0; i < n; ++i) {
    const dtPoly& p = tile->polys[i];
    if (r.ids[size_t(i)] || p.getType() != DT_POLYTYPE_GROUND || !(p.flags & r.flags)) continue;
    r.ids[size_t(i)] = next;
    stack.assign(1, i);
    while (!stack.empty()) {
      int at = stack.back();
      stack.pop_back();
      const dtPoly& q = tile->polys[at];
      for (unsigned l = q.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        dtPolyRef nb = tile->links[l].ref;
        if (!nb) continue;
        int j = polyIndex(nb);
        if (j < 0 || j >= n || r.ids[size_t(j)]) continue;
        const dtPoly& np = tile->polys[j];
        if (np.getType() != DT_POLYTYPE_GROUND || !(np.flags & r.flags)) continue;
        r.ids[size_t(j)] = next;
        stack.push_back(j);
      }
    }
    ++next;
  }
}

const NavGraph::Impl::Regions& NavGraph::Impl::regionsFor(uint16_t flags) const {
  for (const Regions& r : regions)
    if (r.flags == flags) return r;
  // Room for a few masks at once: a mask met later does not move the regions of the others.
  if (regions.capacity() < kUsualConnectivityMasks) regions.reserve(kUsualConnectivityMasks);
  regions.push_back({flags, {}});
  rebuildRegions(regions.back());
  return regions.back();
}

NavGraph::NavGraph() : impl_(std::make_unique<Impl>()) {}
NavGraph::~NavGraph() = default;

int NavGraph::nodeCount() const { return impl_->tile ? impl_->tile->header->polyCount : 0; }

std::unique_ptr<NavGraph> NavGraph::build(const NavBuildInput& input, const NavBuildSettings& s, std::string* error,
                                          NavGraphTile* keepTile) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<NavGraph> {
    if (error) *error = why;
    return nullptr;
  };
  if (input.triangles.size() < 3 || input.triangles.size() % 3 != 0) return fail("no input triangles");
  for (const glm::vec3& v : input.triangles)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return fail("a triangle point is not finite");
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON)
    return fail("invalid build settings");
  if (s.defaultTag < 0 || s.defaultTag > kMaxTag) return fail("default tag outside 0..30");
  // Every setting that becomes a whole number of cells must fit one (no float-to-int overflow).
  {
    auto cells = [](double v, double unit) { return std::isfinite(v) && v >= 0 && v / unit <= 1e6; };
    // (region sizes are squared: 40,000 cells a side at most)
    const double cs = s.cellSize, ch = s.cellHeight;
    if (!cells(s.agentHeight, ch) || !cells(s.agentMaxClimb, ch) || !cells(s.agentRadius, cs) ||
        !cells(s.edgeMaxLength, cs) || !cells(s.regionMinSize, 0.04) || !cells(s.regionMergeSize, 0.04) ||
        !std::isfinite(s.agentMaxSlope) || !std::isfinite(s.edgeMaxError) || !std::isfinite(s.detailSampleDistance) ||
        !std::isfinite(s.detailSampleMaxError))
      return fail("a build setting is not finite or is too large for the cell size");
  }

  const float* verts = &input.triangles[0].x;
  int nv = int(input.triangles.size());
  int nt = nv / 3;
  std::vector<int> tris(static_cast<size_t>(nv));
  for (int i = 0; i < nv; ++i) tris[size_t(i)] = i;

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = int(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agentHeight;
  if (double(cfg.bmax[0]) - cfg.bmin[0] > 4096.0 * cfg.cs || double(cfg.bmax[2]) - cfg.bmin[2] > 4096.0 * cfg.cs)
    return fail("the geometry's extent gives an unusable grid (more than 4096 cells on a side)");
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0 || int64_t(cfg.width) * cfg.height > 4096LL * 4096LL)
    return fail("the geometry's extent gives an unusable grid (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells)");

  rcContext ctx(false);
  struct Cleanup {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~Cleanup() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } c;

  c.hf = rcAllocHeightfield();
  if (!c.hf || !rcCreateHeightfield(&ctx, *c.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("out of memory for the height field");
  std::vector<unsigned char> areas(size_t(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *c.hf, cfg.walkableClimb))
    return fail("rasterising the triangles failed");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *c.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *c.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *c.hf);

  c.chf = rcAllocCompactHeightfield();
  if (!c.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *c.hf, *c.chf))
    return fail("building the compact height field failed");
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *c.chf)) return fail("eroding the walkable area failed");

  // Each volume marks its cells with an area id of its own (1..62), so the regions and polygons
  // are cut along its outline; ids map back to tags below. 63 (RC_WALKABLE_AREA) is the default.
  constexpr int kMaxVolumeAreas = RC_WALKABLE_AREA - 1;
  std::vector<int> areaTag(64, s.defaultTag);
  int painted = 0;
  for (size_t i = 0; i < input.volumes.size(); ++i) {
    const NavRegion& vol = input.volumes[i];
    if (vol.outline.size() < 3 || vol.tag < 0 || vol.tag > kMaxTag) {
      log::warning("Navigation build: volume " + std::to_string(i) +
                   " has fewer than 3 outline points or a tag outside 0..30; skipped");
      continue;
    }
    if (painted >= kMaxVolumeAreas) {
      log::warning("Navigation build: more than 62 tag volumes; the rest are painted onto whole polygons");
      break;
    }
    std::vector<float> pts;
    for (const glm::vec2& p : vol.outline) pts.insert(pts.end(), {p.x, 0.0f, p.y});
    unsigned char area = static_cast<unsigned char>(painted + 1);
    rcMarkConvexPolyArea(&ctx, pts.data(), int(vol.outline.size()), vol.minY, vol.maxY, area, *c.chf);
    areaTag[area] = vol.tag;
    ++painted;
  }

  if (!rcBuildDistanceField(&ctx, *c.chf)) return fail("building the distance field failed");
  if (!rcBuildRegions(&ctx, *c.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("building regions failed");
  c.cset = rcAllocContourSet();
  if (!c.cset || !rcBuildContours(&ctx, *c.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *c.cset))
    return fail("building contours failed");
  c.pmesh = rcAllocPolyMesh();
  if (!c.pmesh || !rcBuildPolyMesh(&ctx, *c.cset, cfg.maxVertsPerPoly, *c.pmesh))
    return fail("building polygons failed");
  c.dmesh = rcAllocPolyMeshDetail();
  if (!c.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *c.pmesh, *c.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *c.dmesh))
    return fail("building the detail mesh failed");
  if (c.pmesh->npolys == 0) return fail("the geometry has no walkable surface");
  if (c.pmesh->nverts >= 0xffff) return fail("too many vertices for one navigation tile");

  std::unique_ptr<NavGraph> g(new NavGraph());
  g->settings_ = s;
  Impl& im = *g->impl_;
  for (int i = 0; i < c.pmesh->npolys; ++i) {
    int area = c.pmesh->areas[i];
    int tag = area == RC_WALKABLE_AREA ? s.defaultTag : areaTag[size_t(std::clamp(area, 0, 63))];
    c.pmesh->areas[i] = static_cast<unsigned char>(tag);
    c.pmesh->flags[i] = im.flagsOf(tag);
  }

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = c.pmesh->verts;
  params.vertCount = c.pmesh->nverts;
  params.polys = c.pmesh->polys;
  params.polyAreas = c.pmesh->areas;
  params.polyFlags = c.pmesh->flags;
  params.polyCount = c.pmesh->npolys;
  params.nvp = c.pmesh->nvp;
  params.detailMeshes = c.dmesh->meshes;
  params.detailVerts = c.dmesh->verts;
  params.detailVertsCount = c.dmesh->nverts;
  params.detailTris = c.dmesh->tris;
  params.detailTriCount = c.dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, c.pmesh->bmin);
  rcVcopy(params.bmax, c.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("creating the navigation mesh data failed");
  if (keepTile) {
    // A copy before the mesh takes the bytes over (adding a tile rewrites its links in place).
    keepTile->bytes.assign(data, data + dataSize);
    for (size_t t = 0; t < im.tagBit.size(); ++t) keepTile->tagBit[t] = static_cast<int8_t>(im.tagBit[t]);
    keepTile->nextBit = im.nextBit;
    keepTile->paintedVolumes = painted;
  }
  return finish(std::move(g), data, dataSize, input, painted, error);
}

std::unique_ptr<NavGraph> NavGraph::fromTile(const NavGraphTile& tile, const NavBuildInput& input,
                                             const NavBuildSettings& s, std::string* error) {
  if (tile.bytes.size() < sizeof(dtMeshHeader) || tile.bytes.size() > size_t(std::numeric_limits<int>::max()) ||
      tile.nextBit < 0 || tile.nextBit > 16 || tile.paintedVolumes < 0) {
    if (error) *error = "the stored tile is malformed";
    return nullptr;
  }
  if (std::string problem = tileProblem(tile.bytes); !problem.empty()) {
    if (error) *error = problem;
    return nullptr;
  }
  std::unique_ptr<NavGraph> g(new NavGraph());
  g->settings_ = s;
  Impl& im = *g->impl_;
  uint32_t bitsTaken = 0;
  for (size_t t = 0; t < im.tagBit.size(); ++t) {
    const int bit = tile.tagBit[t];
    // Each tag's bit is one of those given out so far, and no two tags share one.
    if (bit < -1 || bit >= tile.nextBit || (bit >= 0 && (bitsTaken & (1u << bit)) != 0)) {
      if (error) *error = "the stored tile's tag bits are malformed";
      return nullptr;
    }
    if (bit >= 0) bitsTaken |= 1u << bit;
    im.tagBit[t] = bit;
  }
  im.nextBit = tile.nextBit;
  im.tagsChanged();
  auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.bytes.size()), DT_ALLOC_PERM));
  if (!data) {
    if (error) *error = "out of memory for the stored tile";
    return nullptr;
  }
  std::memcpy(data, tile.bytes.data(), tile.bytes.size());
  return finish(std::move(g), data, int(tile.bytes.size()), input, tile.paintedVolumes, error);
}

std::unique_ptr<NavGraph> NavGraph::finish(std::unique_ptr<NavGraph> g, unsigned char* data, int dataSize,
                                           const NavBuildInput& input, int painted, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<NavGraph> {
    if (error) *error = why;
    return nullptr;
  };
  Impl& im = *g->impl_;
  im.mesh.reset(dtAllocNavMesh());
  if (!im.mesh || dtStatusFailed(im.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);  // not taken over by a mesh that failed to initialise
    return fail("initialising the navigation mesh failed");
  }
  im.query.reset(dtAllocNavMeshQuery());
  if (!im.query || dtStatusFailed(im.query->init(im.mesh.get(), kQueryNodes)))
    return fail("initialising the navigation query failed");
  im.own.query = im.query.get();
  im.tile = static_cast<const dtNavMesh*>(im.mesh.get())->getTile(0);
  if (!im.tile || !im.tile->header) return fail("the navigation mesh has no tile");
  im.base = im.mesh->getPolyRefBase(im.tile);
  im.learnRefLayout();

  // Polygons left straddling a volume (beyond the 62 painted ones) get it by their centres.
  im.centers.resize(size_t(im.tile->header->polyCount));
  for (int i = 0; i < im.tile->header->polyCount; ++i) {
    const dtPoly& p = im.tile->polys[i];
    glm::vec3 sum(0);
    for (int k = 0; k < p.vertCount; ++k) sum += v3(&im.tile->verts[p.verts[k] * 3]);
    im.centers[size_t(i)] = p.vertCount ? sum / float(p.vertCount) : glm::vec3(0);
  }
  im.findLevelPolygons();
  im.findInnerBoxes();
  im.makeSearchCopy();
  for (size_t i = size_t(painted); i < input.volumes.size(); ++i) g->applyRegion(input.volumes[i]);
  return g;
}

bool NavGraph::isValid(NavNode node, bool askDetour) const {
  if (askDetour) return node.graph == index_ && node.ref && impl_->mesh && impl_->mesh->isValidPolyRef(node.ref);
  return impl_->validNode(index_, node);
}

int NavGraph::tagOf(NavNode node) const {
  if (!isValid(node)) return -1;
  return impl_->polyOfValid(node.ref).getArea();
}

glm::vec3 NavGraph::centerOf(NavNode node) const {
  if (!isValid(node)) return glm::vec3(0);
  return impl_->centers[size_t(impl_->polyIndex(node.ref))];
}

NearestPoint NavGraph::nearest(glm::vec3 p, int32_t tagMask, NavNode hint) const {
  return nearestOn(0, p, tagMask, hint);
}

NearestPoint NavGraph::nearestOn(int part, glm::vec3 p, int32_t tagMask, NavNode hint) const {
  Impl::Scratch& s = impl_->scratchOf(part);
  NearestPoint out;
  out.point = p;
  if (!impl_->query || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return out;
  if (impl_->validNode(index_, hint)) {
    const dtPoly* poly = &impl_->polyOfValid(hint.ref);
    float closest[3] = {p.x, p.y, p.z};
    bool over = false;
    if ((poly->flags & impl_->includeFlags(tagMask, s)) != 0) {  // the filter's test (it excludes nothing)
      // Over a ground polygon the closest point is the point at the polygon's height there
      // (what closestPointOnPoly answers then), and that height is asked straight away.
      if (poly->getType() == DT_POLYTYPE_GROUND)
        over = impl_->polyHeight(hint.ref, f3(p), &closest[1], s);
      else
        over = dtStatusSucceed(s.query->closestPointOnPoly(hint.ref, f3(p), closest, &over)) && over;
    }
    if (over && std::abs(closest[1] - p.y) <= settings_.agentHeight) {
      out.node = {index_, hint.ref};
      out.point = v3(closest);
      return out;
    }
  }
  // What follows depends on the point (bit for bit), the tag mask and the graph's state alone.
  for (size_t k = 0; k < s.searchMemo.size(); ++k) {
    const Impl::GoalMemo& m = s.searchMemo[k];
    if (m.valid && m.tagMask == tagMask && m.revision == revision_ && m.tagsVersion == impl_->tagsVersion &&
        sameBits(m.p, p)) {
      s.searchMemoNewest = k;
      return m.answer;
    }
  }
  const dtQueryFilter f = impl_->filter(tagMask, s);
  static constexpr float kExtents[][3] = {{2, 4, 2}, {8, 16, 8}, {50, 50, 50}};
  for (const auto& ext : kExtents) {
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusSucceed(s.query->findNearestPoly(f3(p), ext, &f, &ref, pt)) && ref) {
      out.node = {index_, ref};
      out.point = v3(pt);
      break;
    }
  }
  s.searchMemoNewest = 1 - s.searchMemoNewest;
  s.searchMemo[s.searchMemoNewest] = {true, p, tagMask, revision_, impl_->tagsVersion, out};
  return out;
}

bool NavGraph::heightOver(NavNode node, glm::vec3 p, float* height, bool askDetour) const {
  if (!isValid(node) || !height || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  const float pos[3] = {p.x, p.y, p.z};
  if (askDetour) return dtStatusSucceed(impl_->query->getPolyHeight(node.ref, pos, height));
  return impl_->levelPolyHeight(node.ref, pos, height, impl_->own);
}

bool NavGraph::acceptsTag(NavNode node, int32_t tagMask) const {
  if (!impl_->validNode(index_, node)) return false;
  // What passes(filter(tagMask), poly) answers (the filter excludes nothing), without the filter.
  return (impl_->polyOfValid(node.ref).flags & impl_->includeFlags(tagMask)) != 0;
}

NearestPoint NavGraph::moveAlongSurface(NavNode start, glm::vec3 from, glm::vec3 to, int32_t tagMask,
                                        bool* overNode) const {
  NearestPoint out;
  out.point = from;
  if (overNode) *overNode = false;
  if (!impl_->validNode(index_, start)) return out;
  // Detour searches the polygons within half the move's length of its midpoint, so one long move
  // could reach past a thin wall; moves longer than the agent radius go in pieces.
  float maxPiece = std::max(0.25f, settings_.agentRadius);
  glm::vec3 delta = to - from;
  int pieces = std::clamp(int(std::ceil(glm::length(glm::vec2(delta.x, delta.z)) / maxPiece)), 1, 256);
  dtPolyRef ref = start.ref;
  float at[3] = {from.x, from.y, from.z};
  bool over = false;  // `at` lies over `ref` and its height came from it
  for (int i = 1; i <= pieces; ++i) {
    glm::vec3 target = from + delta * (float(i) / float(pieces));
    float h = 0;
    const bool ground = impl_->polyOfValid(ref).getType() == DT_POLYTYPE_GROUND;
    if (ground && std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2]) && std::isfinite(target.x) &&
        std::isfinite(target.y) && std::isfinite(target.z) && impl_->polyHeight(ref, f3(target), &h, impl_->own)) {
      // The target lies over the node it starts on: Detour's search stops at its first node then,
      // with the target itself as the result (the test is the same point-in-polygon the height
      // asked); the walker stays on that node at that node's height.
      at[0] = target.x;
      at[1] = h;
      at[2] = target.z;
      over = true;
      continue;
    }
    if (!impl_->searchPiece(ref, at, target, tagMask, over)) break;
  }
  if (overNode) *overNode = over;
  out.node = {index_, ref};
  out.point = v3(at);
  return out;
}

namespace {

float pathLength(const std::vector<glm::vec3>& pts) {
  float len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += glm::distance(pts[i - 1], pts[i]);
  return len;
}

// Cuts a corner list so that it is at most `budget` long.
void clipToLength(std::vector<glm::vec3>& pts, float budget) {
  float acc = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    float d = glm::distance(pts[i - 1], pts[i]);
    if (acc + d > budget) {
      float t = d > 0 ? (budget - acc) / d : 0;
      pts[i] = glm::mix(pts[i - 1], pts[i], t);
      pts.resize(i + 1);
      return;
    }
    acc += d;
  }
}

}  // namespace

void NavGraph::computePath(NavPath& path, bool askDetour) const {
  computePathFrom(path, nearest(path.request.start, path.request.nearestTagMask), askDetour);
}

void NavGraph::computePathFrom(NavPath& path, const NearestPoint& a, bool askDetour, int part) const {
  Impl::Scratch& s = impl_->scratchOf(part);
  const PathRequest& req = path.request;
  path.corners.clear();
  path.nodes.clear();
  // Reused paths keep their lists; room for the usual lengths at once, so they do not grow one
  // step at a time as longer paths come along.
  if (path.corners.capacity() < NavGraph::kUsualPathLength) path.corners.reserve(NavGraph::kUsualPathLength);
  if (path.nodes.capacity() < NavGraph::kUsualPathLength) path.nodes.reserve(NavGraph::kUsualPathLength);
  // The message goes into the path's own room (a lent path has it), not a string of its own.
  auto fail = [&](const char* why) {
    path.state = NavPath::State::Failed;
    path.error.assign(why);
  };
  if (!a.found()) return fail("no node near the start");
  dtQueryFilter f = impl_->filter(req.tagMask, s);
  const dtMeshTile* t = nullptr;
  const dtPoly* poly = nullptr;
  impl_->mesh->getTileAndPolyByRefUnsafe(a.node.ref, &t, &poly);
  if (!passes(f, poly)) return fail("the start node's tag is not in the path's tag mask");

  NearestPoint b;
  if (req.flee) {
    if (!(req.fleeLength > 0)) return fail("a flee path needs a positive length");
    // The nodes joined to the start through edges that come within the budget of it, then, of
    // each, the point nearest to the aim (the budget straight away from the threat); the one
    // farthest from the threat within the budget's straight distance wins. The path to it is cut
    // to the budget below. (Detour's own costs run between edge midpoints, which on big nodes
    // are far from the ground actually crossed: they would drop the neighbours of a start near
    // an edge, so they are not used.) The straight distance allows for rounding: the aim itself
    // lies at the budget.
    int count = 0;
    s.query->findPolysAroundCircle(a.node.ref, f3(a.point), req.fleeLength, &f, s.fleePolys.data(), s.fleeParents.data(),
                                   s.fleeCosts.data(), &count, kFleePolys);
    glm::vec3 away = a.point - req.end;
    away.y = 0;
    glm::vec3 aim = a.point + (glm::length(away) > 1e-4f ? glm::normalize(away) : glm::vec3(1, 0, 0)) * req.fleeLength;
    const float reach = req.fleeLength * 1.001f + 0.001f;
    float bestScore = -1;
    for (int i = 0; i < count; ++i) {
      float pt[3];
      bool over = false;
      if (dtStatusFailed(s.query->closestPointOnPoly(s.fleePolys[size_t(i)], f3(aim), pt, &over)))
        continue;
      glm::vec3 candidate = v3(pt);
      if (glm::distance(candidate, a.point) > reach) continue;
      float score = glm::distance(candidate, req.end);
      if (score > bestScore) {
        bestScore = score;
        b.node = {index_, s.fleePolys[size_t(i)]};
        b.point = candidate;
      }
    }
    if (!b.found()) b = a;
  } else {
    b = impl_->goalNearest(*this, req.end, req.nearestTagMask, revision_, part);
    if (!b.found()) return fail("no node near the goal");
  }

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  bool reached = false;
  if (!impl_->findNodes(a.node.ref, b.node.ref, f3(a.point), f3(b.point), f, polys, &npolys, &reached, askDetour, s))
    return fail("path search failed");
  if (polys[npolys - 1] != b.node.ref) return fail("the goal cannot be reached with these tags");

  float straight[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int ns = 0;
  const dtStatus st =
      impl_->straightPath(f3(a.point), f3(b.point), polys, npolys, straight, flags, refs, &ns, kMaxCorners, askDetour, s);
  if (dtStatusFailed(st) || ns == 0) return fail("string pulling failed");
  for (int i = 0; i < ns; ++i) path.corners.push_back(v3(&straight[i * 3]));
  for (int i = 0; i < npolys; ++i) path.nodes.push_back({index_, polys[i]});
  if (req.flee) clipToLength(path.corners, req.fleeLength);
  if (path.corners.size() == 1) path.corners.push_back(path.corners[0]);
  path.state = NavPath::State::Done;
  path.error.clear();
  (void)pathLength;
}

bool NavGraph::searchNodes(NavNode start, glm::vec3 from, NavNode goal, glm::vec3 to, int32_t tagMask,
                           std::vector<NavNode>& out, bool askDetour) const {
  out.clear();
  if (!impl_->validNode(index_, start) || !impl_->validNode(index_, goal)) return false;
  const dtQueryFilter f = impl_->filter(tagMask, impl_->own);
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  bool reached = false;
  if (!impl_->findNodes(start.ref, goal.ref, f3(from), f3(to), f, polys, &count, &reached, askDetour, impl_->own))
    return false;
  for (int i = 0; i < count; ++i) out.push_back({index_, polys[i]});
  return reached;
}

bool NavGraph::searchesOwnCopy() const { return impl_->ownSearch; }

bool NavGraph::prepareWorkers(int count) { return impl_->query && impl_->prepareWorkers(count); }

int NavGraph::preparedWorkers() const { return int(impl_->workers.size()); }

uint64_t NavGraph::stateStamp() const { return revision_ + uint64_t(impl_->tagsVersion); }

void NavGraph::prepareConnectivity(int32_t tagMask) const {
  if (impl_->tile) (void)impl_->regionsFor(impl_->includeFlags(tagMask));
}

bool NavGraph::isConnected(NavNode a, NavNode b, int32_t tagMask) const {
  if (!isValid(a) || !isValid(b)) return false;
  const Impl::Regions& r = impl_->regionsFor(impl_->includeFlags(tagMask));
  uint32_t ra = r.ids[size_t(impl_->polyIndex(a.ref))];
  return ra != 0 && ra == r.ids[size_t(impl_->polyIndex(b.ref))];
}

int NavGraph::applyRegion(const NavRegion& region) {
  if (!impl_->tile || region.tag < 0 || region.tag > kMaxTag) {
    log::error("NavGraph::applyRegion: tag " + std::to_string(region.tag) + " is outside 0..30; nothing changed");
    return 0;
  }
  uint16_t flags = impl_->flagsOf(region.tag);
  int changed = 0;
  for (int i = 0; i < impl_->tile->header->polyCount; ++i) {
    if (!region.contains(impl_->centers[size_t(i)])) continue;
    dtPolyRef ref = impl_->base | dtPolyRef(i);
    impl_->mesh->setPolyArea(ref, static_cast<unsigned char>(region.tag));
    impl_->mesh->setPolyFlags(ref, flags);
    if (impl_->ownSearch) impl_->search.setNode(uint32_t(i), flags, static_cast<uint8_t>(region.tag));
    ++changed;
  }
  if (changed) {
    ++revision_;
    for (Impl::Regions& r : impl_->regions) impl_->rebuildRegions(r);
  }
  return changed;
}

NavDebugMesh NavGraph::debugMesh() const {
  NavDebugMesh out;
  const dtMeshTile* t = impl_->tile;
  if (!t) return out;
  for (int i = 0; i < t->header->polyCount; ++i) {
    const dtPoly& p = t->polys[i];
    if (p.getType() != DT_POLYTYPE_GROUND) continue;
    const dtPolyDetail& pd = t->detailMeshes[i];
    for (unsigned k = 0; k < pd.triCount; ++k) {
      const unsigned char* tri = &t->detailTris[(pd.triBase + k) * 4];
      for (int j = 0; j < 3; ++j) {
        const float* v = tri[j] < p.vertCount ? &t->verts[p.verts[tri[j]] * 3]
                                              : &t->detailVerts[(pd.vertBase + tri[j] - p.vertCount) * 3];
        out.triangles.push_back(v3(v));
      }
      out.triangleTags.push_back(p.getArea());
    }
  }
  return out;
}

std::string NavGraph::dump() const {
  std::ostringstream o;
  const dtMeshTile* t = impl_->tile;
  o << "# navigation graph \"" << name << "\": " << nodeCount() << " nodes\n";
  if (!t) return o.str();
  for (int i = 0; i < t->header->vertCount; ++i)
    o << "v " << t->verts[i * 3] << ' ' << t->verts[i * 3 + 1] << ' ' << t->verts[i * 3 + 2] << '\n';
  for (int i = 0; i < t->header->polyCount; ++i) {
    const dtPoly& p = t->polys[i];
    o << "# tag " << int(p.getArea()) << "\nf";
    for (int k = 0; k < p.vertCount; ++k) o << ' ' << p.verts[k] + 1;
    o << '\n';
  }
  return o.str();
}

float NavPath::length() const { return pathLength(corners); }

}  // namespace engine::navigation
