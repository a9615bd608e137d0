/*
 * Finds render assets by name, loading each from its content file on the first request and handing
 * out the same shared object afterwards. The named lookups work alike: count the lookup, search a
 * map, otherwise load or build the asset, store it and return it. They build on one another, since
 * a material's textures come from texture() and terrain parts are cut from terrainMesh(). All maps
 * sit in one static Caches object; clearCache empties it and moves on the generation by which kept
 * references are checked.
 */
#include "engine/render/render_assets.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/content_paths.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/kept_cache_refs.h"
#include "engine/core/lookup_counts.h"

namespace engine {

using nlohmann::json;

namespace {

// std::less<> lets the string-keyed maps be searched with a string_view, without building a
// std::string for every lookup.
struct Caches {
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> terrains;
  std::map<std::string, std::shared_ptr<const MeshParts>, std::less<>> terrainParts;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> images;
  std::map<PrimitiveType, std::shared_ptr<Mesh>> primitives;
};

Caches& caches() {
  static Caches c;
  return c;
}

LoadResult fail(std::string m) { return {LoadStatus::InvalidData, std::move(m)}; }

// The caller's array must have room for n floats, as the span is made from the bare pointer.
bool readVec(const json& j, int n, float* out) {
  return content::toFloats(j, std::span<float>(out, static_cast<size_t>(n)));
}

}  // namespace

// Everything is read into a local material and assigned to `out` only at the end, so a failed
// parse leaves `out` as it was. Textures named before the failing entry stay in the texture cache.
LoadResult parseMaterialJson(std::string_view text, Material& out) {
  static const content::ContentKind kind{
      "hearthward.material", kMaterialFormatVersion, {"shader", "renderQueue", "properties", "name"}};
  json doc;
  if (LoadResult r = openRenderDocument(text, kind, doc); !r.ok()) return r;

  auto s = doc.find("shader");
  if (s == doc.end() || !s->is_string()) return fail("\"shader\" is missing or not text");
  const ShaderInfo* shader = findShader(s->get<std::string>());
  if (!shader) return fail("no shader named \"" + s->get<std::string>() + "\"");

  Material m(shader->name);
  if (auto n = doc.find("name"); n != doc.end()) {
    if (!n->is_string()) return fail("\"name\" is not text");
    m.name = n->get<std::string>();
  }
  if (auto q = doc.find("renderQueue"); q != doc.end()) {
    int queue = 0;
    if (!content::toInteger(*q, queue) || queue < 0 || queue > 100000)
      return fail("\"renderQueue\" is not a whole number in 0..100000");
    m.setRenderQueue(queue);
  }
  if (auto props = doc.find("properties"); props != doc.end()) {
    if (!props->is_object()) return fail("\"properties\" is not an object");
    for (auto it = props->begin(); it != props->end(); ++it) {
      const std::string& key = it.key();
      // The shader's declaration, not the JSON value, decides how a property is read: `declared`
      // holds a float, a colour or, failing both, a texture.
      const PropertyValue* declared = nullptr;
      for (const auto& [id, def] : shader->properties)
        if (propertyName(id) == key) declared = &def;
      if (!declared) return fail("shader \"" + shader->name + "\" has no property \"" + key + "\"");
      const json& val = it.value();
      const std::string where = "property \"" + key + "\"";
      if (std::holds_alternative<float>(*declared)) {
        float f = 0;
        if (!content::toFloat(val, f)) return fail(where + " is not a finite number");
        m.setFloat(key, f);
      } else if (std::holds_alternative<glm::vec4>(*declared)) {
        float c[4] = {1, 1, 1, 1};
        // Four numbers are tried first, then three. [0.2, 0.4, 0.6] passes on the second try and
        // keeps the alpha of 1 set above.
        if (!readVec(val, 4, c) && !readVec(val, 3, c)) return fail(where + " is not a colour [r, g, b(, a)]");
        m.setColor(key, {c[0], c[1], c[2], c[3]});
      } else {
        if (!val.is_object()) return fail(where + " is not a texture {\"texture\": name, \"offset\", \"scale\"}");
        // Unknown keys are refused, so a misspelt "offset" is reported instead of being silently
        // ignored.
        for (auto k = val.begin(); k != val.end(); ++k)
          if (k.key() != "texture" && k.key() != "offset" && k.key() != "scale")
            return fail(where + ": unknown key \"" + k.key() + "\"");
        if (auto t = val.find("texture"); t != val.end()) {
          if (!t->is_string()) return fail(where + ": \"texture\" is not a name");
          if (!t->get<std::string>().empty()) m.setTexture(key, RenderAssets::texture(t->get<std::string>()));
        }
        float uv[2];
        if (auto o = val.find("offset"); o != val.end()) {
          if (!readVec(*o, 2, uv)) return fail(where + ": \"offset\" is not [u, v]");
          m.setTextureOffset(key, {uv[0], uv[1]});
        }
        if (auto sc = val.find("scale"); sc != val.end()) {
          if (!readVec(*sc, 2, uv)) return fail(where + ": \"scale\" is not [u, v]");
          m.setTextureScale(key, {uv[0], uv[1]});
        }
      }
    }
  }
  // The name is picked before the assignment overwrites it. A file without a name read through
  // material("stone") stays "stone"; one that names itself "Rock" becomes "Rock", though its cache
  // key is still "stone".
  ObjectMemoryString keepName = m.name.empty() ? out.name : m.name;
  out = m;
  out.name = keepName;
  return {};
}

std::shared_ptr<Mesh> RenderAssets::mesh(std::string_view name) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().meshes;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // Whatever the loader returns is cached, a fallback included, so a bad file is not read again
  // until clearCache.
  auto m = loadMeshOrFallback(contentPath("render/meshes/" + std::string(name) + ".json"));
  m->name = name;
  cache.emplace(name, m);
  return m;
}

std::shared_ptr<Mesh> RenderAssets::terrainMesh(std::string_view name) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().terrains;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto m = std::make_shared<Mesh>(
      loadTerrainOrFallback(contentPath("render/terrain/" + std::string(name) + ".json")).buildMesh());
  m->name = name;
  cache.emplace(name, m);
  return m;
}

std::shared_ptr<const MeshParts> RenderAssets::terrainParts(std::string_view name) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().terrainParts;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // The whole mesh comes from terrainMesh, so it is cached too, and this request counts a second
  // lookup.
  auto parts = std::make_shared<const MeshParts>(splitIntoCells(terrainMesh(name), kTerrainCellSize));
  cache.emplace(name, parts);
  return parts;
}

std::shared_ptr<Material> RenderAssets::material(std::string_view name) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().materials;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto m = std::make_shared<Material>();
  // Set before parsing, because parseMaterialJson keeps this name when the file gives none.
  m->name = name;
  const auto path = contentPath("render/materials/" + std::string(name) + ".json");
  std::string text;
  LoadResult r =
      readTextFile(path, text) ? parseMaterialJson(text, *m) : LoadResult{LoadStatus::NotFound, "cannot open the file"};
  if (!r.ok()) {
    log::error("material file " + path.string() + ": " + r.message + "; using a plain \"" + defaultShader().name +
               "\" material instead");
    *m = Material();
    // Assigning a fresh Material also replaced the name, so it is set again. The substitute is
    // cached below, and the error is logged once per name until the cache is cleared.
    m->name = name;
  }
  cache.emplace(name, m);
  return m;
}

namespace {
// Starts at 0, giving revision 1; the first clearCache makes it 2. cacheRevision widens to 64 bits
// before adding 1, so even the largest 32-bit count gives 4294967296 and not 0.
unsigned& generation() {
  static unsigned g = 0;
  return g;
}
/// The revision a kept material or mesh reference is checked by: it changes with every clearCache
/// and is never 0 (0 marks a reference not resolved).
uint64_t cacheRevision() { return uint64_t{generation()} + 1; }
}  // namespace

std::shared_ptr<Material> RenderAssets::resolveMaterial(const AssetRef<Material>& ref) {
  // The lambda goes through material(), which stores what it loads in the same map that is passed
  // here.
  return resolveCachedEntry(ref, caches().materials, cacheRevision, [](std::string_view n) { return material(n); });
}
bool RenderAssets::keepCachedMaterial(const AssetRefBase& ref) {
  // No loader is passed, unlike in resolveMaterial, so this works only with materials already in
  // the map.
  return keepCachedEntry(ref, caches().materials, cacheRevision(), LookupKind::RenderAsset);
}
std::shared_ptr<Mesh> RenderAssets::resolveMesh(const AssetRef<Mesh>& ref) {
  return resolveCachedEntry(ref, caches().meshes, cacheRevision, [](std::string_view n) { return mesh(n); });
}
bool RenderAssets::keepCachedMesh(const AssetRefBase& ref) {
  return keepCachedEntry(ref, caches().meshes, cacheRevision(), LookupKind::RenderAsset);
}

std::shared_ptr<Texture> RenderAssets::texture(const std::string& name) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().textures;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto t = loadTextureOrFallback(contentPath("render/textures/" + name + ".png"));
  t->name = name;
  cache.emplace(name, t);
  return t;
}

// Entries are keyed by file name with extension, so "icon" and "icon.png" share one picture. A
// name with a dot anywhere counts as complete.
std::shared_ptr<Texture> RenderAssets::image(std::string_view file) {
  countLookup(LookupKind::RenderAsset);
  auto& cache = caches().images;
  // A picture already read is found without making its file name (".png" added to a bare name).
  const bool bare = file.find('.') == std::string::npos;
  char key[96];
  // The key is joined on the stack to avoid an allocation on a hit: "icon" becomes the 8
  // characters "icon.png". Bare names of up to 91 characters fit; longer ones are searched for
  // further down.
  if (bare && file.size() + 4 < sizeof key) {
    file.copy(key, file.size());
    std::memcpy(key + file.size(), ".png", 4);
    if (auto it = cache.find(std::string_view(key, file.size() + 4)); it != cache.end()) return it->second;
  } else if (!bare) {
    if (auto it = cache.find(file); it != cache.end()) return it->second;
  }
  std::string name(file);
  if (bare) name += ".png";
  // This search matters for bare names too long for the stack key; for the others it repeats a
  // miss.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto t = loadTextureOrFallback(contentPath("images/" + name));
  cache.emplace(name, t);
  return t;
}

// `visit` must not call clearCache, which would destroy the map being walked. The same holds for
// the two walks below.
void RenderAssets::forEachMaterial(const std::function<void(const std::shared_ptr<Material>&)>& visit) {
  for (const auto& [name, m] : caches().materials) visit(m);
}

void RenderAssets::forEachMesh(const std::function<void(const std::shared_ptr<Mesh>&)>& visit) {
  for (const auto& [name, m] : caches().meshes) visit(m);
  for (const auto& [name, m] : caches().terrains) visit(m);
  // A terrain is drawn in its squares: those are the meshes a frame uploads.
  for (const auto& [name, parts] : caches().terrainParts)
    for (const MeshPart& p : parts->parts) visit(p.mesh);
  for (const auto& [type, m] : caches().primitives) visit(m);
}

void RenderAssets::forEachImage(const std::function<void(const std::shared_ptr<Texture>&)>& visit) {
  for (const auto& [name, t] : caches().images) visit(t);
}

// Primitives are generated in memory and keyed by type, so no file is read and no lookup is
// counted.
std::shared_ptr<Mesh> RenderAssets::primitive(PrimitiveType type) {
  auto& cache = caches().primitives;
  if (auto it = cache.find(type); it != cache.end()) return it->second;
  auto m = std::make_shared<Mesh>(primitives::make(type));
  cache.emplace(type, m);
  return m;
}

void RenderAssets::clearCache() {
  // Assets still held elsewhere live on through their shared pointers, but the next request by
  // name makes a new object. Raising the generation gives kept references a revision that no
  // longer matches, so they are not taken for current.
  caches() = Caches{};
  ++generation();
}

unsigned RenderAssets::cacheGeneration() { return generation(); }

}  // namespace engine
