// Geometry scene files: a small content format that places objects with colliders, rigid bodies
// and navigation tag volumes, plus the settings of the scene's navigation graph. Tests, benchmarks
// and tools load the test scenes with it until the generic scene loader takes over.
//
//   {"format": "hearthward.geometryscene", "version": 1,
//    "navigation": {"layers": ["Terrain", ...], "defaultTag": 1, "cellSize": 0.25, ...},
//    "objects": [{"name": "Wall", "layer": "Default", "position": [x, y, z],
//                 "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                 "collider": {"type": "box", "size": [x, y, z], "center": [...], "isTrigger": false},
//                 "rigidBody": {"isKinematic": true, "mass": 1, "useGravity": true},
//                 "navTagVolume": {"size": [x, y, z], "tag": 2},
//                 "children": [...]}]}
// Collider types: "box" (size), "sphere" (radius), "capsule" (radius, height, direction),
// "mesh" (vertices [[x, y, z], ...], indices [...]) and "heightGrid" (origin, cellSize, columns,
// rows, and heights (columns * rows values) or hills [{"center": [x, z], "radius": r, "height": h}]).
// Comments are allowed. The whole file is checked before anything is created: a bad file creates
// nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph.h"

namespace engine::navigation {

struct GeometryScene {
  std::vector<Handle<GameObject>> roots;
  NavBuildSettings navSettings;
  uint32_t navLayers = 0;  ///< layers whose colliders build the graph

  /// The first created object with this name (searched through the roots' subtrees), or null.
  GameObject* find(const std::string& name) const;
};

/// Creates the objects of the scene text in `world`. Returns false with `error` set (and creates
/// nothing) on bad input.
[[nodiscard]] bool loadGeometryScene(World& world, std::string_view text, GeometryScene* out, std::string* error);
/// The same from a file; a failure writes one log line naming the file and the problem.
[[nodiscard]] bool loadGeometrySceneFile(World& world, const std::filesystem::path& path, GeometryScene* out);

}  // namespace engine::navigation
