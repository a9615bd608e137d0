// Render assets by name, as content names them: meshes (content/render/meshes/<name>.json),
// terrains (content/render/terrain/<name>.json), materials (content/render/materials/<name>.json)
// and textures (content/render/textures/<name>.png); the UI's pictures (content/images/<file>.png).
//
// Rules:
// - Each asset is loaded once, on first use, and shared (std::shared_ptr) for the rest of the run;
//   renderers that want to change a material write through Renderer::material(), which copies.
// - A missing or broken file is logged once (naming the file and the problem) and gives the
//   documented fallback: a unit box, a flat 100 x 100 terrain, a "Hearthward/Lit" material named
//   after the asset, a 2 x 2 magenta texture. Loading never throws.
// - Main thread only.
//
// Material files:
//   {"format": "hearthward.material", "version": 1, "shader": "Hearthward/Lit", "renderQueue": 3000?,
//    "properties": {"_Color": [r, g, b(, a)], "_RimStrength": 0.6,
//                   "_MainTex": {"texture": "soft_disc", "offset": [u, v]?, "scale": [u, v]?}}}
// The shader must exist and every property must be one the shader declares, with a value of the
// declared kind (colour, number or texture), so a typo is an error, not a silent no-op.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_io.h"
#include "engine/render/texture.h"

namespace engine {

inline constexpr int kMaterialFormatVersion = 1;

/// Reads a material file's text into `out` (its textures through RenderAssets::texture).
/// Never throws: a bad file gives a status with a message and leaves `out` as it was.
LoadResult parseMaterialJson(std::string_view text, Material& out);

class RenderAssets {
 public:
  /// The mesh asset of that name (never null: a unit box after one log line).
  static std::shared_ptr<Mesh> mesh(std::string_view name);
  /// The mesh built from the terrain file of that name (never null: flat ground after one log line).
  static std::shared_ptr<Mesh> terrainMesh(std::string_view name);
  /// That terrain's mesh cut into squares of kTerrainCellSize, which cull one by one (made once,
  /// from terrainMesh(name), and shared).
  static std::shared_ptr<const MeshParts> terrainParts(std::string_view name);
  /// The side of a terrain's squares, in world units.
  static constexpr float kTerrainCellSize = 20;
  /// The material asset of that name (never null: a default lit material after one log line).
  static std::shared_ptr<Material> material(std::string_view name);
  /// The material a reference names, as material(name) gives it, kept in the reference while the
  /// material cache stands and the kept material carries that name (see AssetRefBase); null for
  /// an empty name. Renderers built in play take their materials this way (`ref.get()`).
  static std::shared_ptr<Material> resolveMaterial(const AssetRef<Material>& ref);
  /// Keeps in `ref` the material it names when that is cached already, nothing loaded or logged
  /// (what a build plan hands on to the renderers it builds): true when `ref` then holds it.
  static bool keepCachedMaterial(const AssetRefBase& ref);
  /// The same for meshes: renderers built in play take their meshes from their references.
  static std::shared_ptr<Mesh> resolveMesh(const AssetRef<Mesh>& ref);
  static bool keepCachedMesh(const AssetRefBase& ref);
  /// The texture of that name (never null: magenta after one log line).
  static std::shared_ptr<Texture> texture(const std::string& name);
  /// The picture content/images/<file> (".png" added when the name has no ending), shared by every
  /// sprite made from it (never null: magenta after one log line).
  static std::shared_ptr<Texture> image(std::string_view file);
  /// The mesh of a primitive shape, shared by everything that draws it.
  static std::shared_ptr<Mesh> primitive(PrimitiveType type);
  /// Every cached asset of a kind, in name order (the prepare-to-draw step walks them); the meshes
  /// include the squares of every terrain cut into them.
  static void forEachMaterial(const std::function<void(const std::shared_ptr<Material>&)>& visit);
  static void forEachMesh(const std::function<void(const std::shared_ptr<Mesh>&)>& visit);
  static void forEachImage(const std::function<void(const std::shared_ptr<Texture>&)>& visit);
  /// Forgets every cached asset (tests that rewrite content).
  static void clearCache();
  /// Counts the clearCache calls, so caches kept beside this one (the UI's sprites) follow it.
  static unsigned cacheGeneration();
};

/// The material a reference names (`ref.get()`, see RenderAssets::resolveMaterial).
inline std::shared_ptr<Material> resolveAsset(const AssetRef<Material>& ref) { return RenderAssets::resolveMaterial(ref); }
/// The mesh a reference names (`ref.get()`, see RenderAssets::resolveMesh).
inline std::shared_ptr<Mesh> resolveAsset(const AssetRef<Mesh>& ref) { return RenderAssets::resolveMesh(ref); }

}  // namespace engine
