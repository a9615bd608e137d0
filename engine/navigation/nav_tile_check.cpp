/*
 * Works through a tile in stages, where each stage keeps the reads of the next inside the bytes:
 * header length, header fields, counts, section layout, then the contents of each section. The
 * section offsets are worked out from counts already bounded, and nothing past the header is read
 * until those offsets add up to the exact length. The first failing check returns a sentence with
 * the offending numbers. The tile's bytes are only read, never changed.
 */
#include "engine/navigation/nav_tile_check.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <DetourNavMesh.h>

#include "engine/navigation/nav_types.h"

namespace engine::navigation {

namespace {

// Detour rounds each section of a tile up to four bytes.
constexpr uint64_t align4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// Copies the value out because the bytes carry no alignment promise for T, so casting the pointer
// would not do. There is no bound check here: the caller must already know that offset + sizeof(T)
// lies within the bytes.
template <class T>
T readAt(std::span<const unsigned char> bytes, uint64_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

std::string at(const char* what, int64_t index) { return std::string(what) + " " + std::to_string(index); }

}  // namespace

std::string tileProblem(std::span<const unsigned char> tile) {
  const uint64_t headerSize = align4(sizeof(dtMeshHeader));
  if (tile.size() < headerSize) return "the tile is shorter than its header";
  const auto h = readAt<dtMeshHeader>(tile, 0);
  if (h.magic != DT_NAVMESH_MAGIC) return "the tile's magic is wrong";
  if (h.version != DT_NAVMESH_VERSION) return "the tile's version is " + std::to_string(h.version);
  if (h.x != 0 || h.y != 0 || h.layer != 0) return "the tile is not at the grid origin";

  // Counts: each within what one tile can hold (vertex and neighbour indices are 16-bit).
  struct Count {
    const char* name;
    int value;
    int min;
    int max;
  };
  // Rows are checked in order, so the rows pinned to h.polyCount are reached only once that count
  // is itself in range. Equal limits demand an exact value: 12 polygons need 12 detail meshes. No
  // minimum is below 0, which keeps the uint64_t casts further down from turning a negative count
  // into a huge one.
  const Count counts[] = {
      {"polygon count", h.polyCount, 1, 0x7fff},
      {"vertex count", h.vertCount, 3, 0xffff},
      {"link count", h.maxLinkCount, 1, 1 << 24},
      {"detail mesh count", h.detailMeshCount, h.polyCount, h.polyCount},
      {"detail vertex count", h.detailVertCount, 0, 0x7fffffff},
      {"detail triangle count", h.detailTriCount, 1, 0x7fffffff},
      {"bounding-volume node count", h.bvNodeCount, 0, 0x7fffffff},
      {"off-mesh connection count", h.offMeshConCount, 0, 0},
      {"first off-mesh polygon", h.offMeshBase, h.polyCount, h.polyCount},
  };
  for (const Count& c : counts)
    if (c.value < c.min || c.value > c.max)
      return std::string("the tile's ") + c.name + " " + std::to_string(c.value) + " is outside " +
             std::to_string(c.min) + ".." + std::to_string(c.max);

  const float scalars[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor};
  for (float f : scalars)
    if (!std::isfinite(f) || f < 0) return "the tile's agent or quantisation values are not finite and >= 0";
  // The loop above lets 0 through, which is fine for the agent values but not for this factor.
  if (!(h.bvQuantFactor > 0)) return "the tile's quantisation factor is not positive";
  // The box needs extent along x and z, but its lowest and highest y may be equal, as on a
  // perfectly flat floor.
  if (!finite3(h.bmin) || !finite3(h.bmax) || !(h.bmin[0] < h.bmax[0]) || !(h.bmin[1] <= h.bmax[1]) ||
      !(h.bmin[2] < h.bmax[2]))
    return "the tile's bounds are not a finite box";

  // The layout: every section where the counts put it, the last one ending with the bytes.
  const uint64_t vertsAt = headerSize;
  // Each count is widened to 64 bits before multiplying: 0x7fffffff detail vertices of 12 bytes
  // come to about 25.8 billion, which would wrap in 32 bits and could then seem to match a small
  // tile.
  const uint64_t polysAt = vertsAt + align4(sizeof(float) * 3 * uint64_t(h.vertCount));
  const uint64_t linksAt = polysAt + align4(sizeof(dtPoly) * uint64_t(h.polyCount));
  const uint64_t detailMeshesAt = linksAt + align4(sizeof(dtLink) * uint64_t(h.maxLinkCount));
  const uint64_t detailVertsAt = detailMeshesAt + align4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount));
  const uint64_t detailTrisAt = detailVertsAt + align4(sizeof(float) * 3 * uint64_t(h.detailVertCount));
  const uint64_t bvAt = detailTrisAt + align4(4 * uint64_t(h.detailTriCount));
  const uint64_t offMeshAt = bvAt + align4(sizeof(dtBVNode) * uint64_t(h.bvNodeCount));
  const uint64_t end = offMeshAt + align4(sizeof(dtOffMeshConnection) * uint64_t(h.offMeshConCount));
  // Equality refuses both a cut-off tile and one with bytes left over. The loops below rely on it,
  // as they read at these offsets without another length check.
  if (end != tile.size())
    return "the tile's counts give " + std::to_string(end) + " bytes, the tile has " + std::to_string(tile.size());

  for (int i = 0; i < h.vertCount; ++i) {
    const auto v = readAt<std::array<float, 3>>(tile, vertsAt + 12 * uint64_t(i));
    if (!finite3(v.data())) return at("the tile's vertex", i) + " is not finite";
  }
  for (int i = 0; i < h.detailVertCount; ++i) {
    const auto v = readAt<std::array<float, 3>>(tile, detailVertsAt + 12 * uint64_t(i));
    if (!finite3(v.data())) return at("the tile's detail vertex", i) + " is not finite";
  }

  for (int i = 0; i < h.polyCount; ++i) {
    const auto p = readAt<dtPoly>(tile, polysAt + sizeof(dtPoly) * uint64_t(i));
    const std::string poly = at("polygon", i);
    if (p.getType() != DT_POLYTYPE_GROUND) return poly + " is not a ground polygon";
    if (p.getArea() > kMaxTag)
      return poly + "'s tag " + std::to_string(p.getArea()) + " is above " + std::to_string(kMaxTag);
    // Must come before the corner loop: verts and neis are fixed arrays of DT_VERTS_PER_POLYGON
    // entries.
    if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
      return poly + " has " + std::to_string(p.vertCount) + " corners";
    for (int k = 0; k < p.vertCount; ++k) {
      if (p.verts[k] >= h.vertCount)
        return poly + "'s corner " + std::to_string(k) + " is vertex " + std::to_string(p.verts[k]) + " of " +
               std::to_string(h.vertCount);
      // A neighbour is stored as its polygon index plus one, 0 meaning no neighbour, and
      // DT_EXT_LINK marks a side on the tile's border, which holds no index. With 4 polygons, 4
      // names polygon 3 and passes, while 5 names polygon 4 and is refused.
      const unsigned n = p.neis[k];
      if (n != 0 && (n & DT_EXT_LINK) == 0 && n - 1 >= unsigned(h.polyCount))
        return poly + "'s neighbour " + std::to_string(k) + " is polygon " + std::to_string(n - 1) + " of " +
               std::to_string(h.polyCount);
    }
    // Polygon i owns detail mesh i, which exists because the two counts were required to be equal.
    // The sums are 64-bit so that a base near the top of 32 bits cannot wrap back into range.
    const auto d = readAt<dtPolyDetail>(tile, detailMeshesAt + sizeof(dtPolyDetail) * uint64_t(i));
    if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
        uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
      return poly + "'s detail mesh lies outside the detail vertices or triangles";
    // Detail triangles number the polygon's own corners first and its extra detail vertices after
    // them: 4 corners and 2 extras allow 0 to 5. The fourth byte of a triangle holds edge flags,
    // so it is not compared.
    const unsigned corners = unsigned(p.vertCount) + d.vertCount;
    for (unsigned t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = tile.data() + detailTrisAt + 4 * (uint64_t(d.triBase) + t);
      if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners)
        return poly + "'s detail triangle " + std::to_string(t) + " names a corner past its " + std::to_string(corners);
    }
  }

  for (int i = 0; i < h.bvNodeCount; ++i) {
    const auto node = readAt<dtBVNode>(tile, bvAt + sizeof(dtBVNode) * uint64_t(i));
    // A leaf holds a polygon index; an inner node holds minus the number of nodes to skip when its
    // box is missed. Node 3 with -4 jumps to 7, allowed in a tree of 7 nodes because landing one
    // past the end finishes the walk. The smallest int is refused since it has no positive
    // counterpart.
    if (node.i >= 0 ? node.i >= h.polyCount
                    : node.i == std::numeric_limits<int>::min() || int64_t(i) - node.i > int64_t(h.bvNodeCount))
      return at("the tile's bounding-volume node", i) + " points outside the polygons or the tree";
  }
  return {};
}

}  // namespace engine::navigation
