// The check a stored Detour tile passes before Detour sees it.
//
// Detour trusts a tile's header: it carves the sections (vertices, polygons, links, detail
// meshes, detail vertices, detail triangles, bounding-volume tree, off-mesh connections) out of
// the bytes by the header's counts and follows every vertex, neighbour and detail index without a
// bound. A tile read from a file is therefore checked here against its own length and layout:
// every count, every section's aligned size against the bytes there are, every index against the
// section it points into, every float finite. Only the shape this project's builder makes is
// accepted: one tile at the grid origin, ground polygons only, one detail mesh per polygon, no
// off-mesh connections.
#pragma once

#include <span>
#include <string>

namespace engine::navigation {

/// Empty when Detour may take `tile` as it is; otherwise what is wrong with it, in words (the
/// first fault found).
std::string tileProblem(std::span<const unsigned char> tile);

}  // namespace engine::navigation
