/*
 * Turns JSON text into a Mesh or a Terrain, and a Terrain into heights and a drawable grid. A load
 * runs loadFile, then a parse function, which has openRenderDocument check the header, pulls
 * values through the small read helpers and builds its result in a local. That local is moved to
 * the caller's object as the last step, so a failed load leaves the object as it was. Errors
 * travel up as LoadResult values to the OrFallback loaders. Terrain heights are stored relative to
 * origin.y, which heightAt and buildMesh add back.
 */
#include "engine/render/mesh_io.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

// The report saying why a read failed is dropped here, so the caller learns only true or false.
bool readTextFile(const std::filesystem::path& path, std::string& out) {
  content::ContentReport ignored;
  return content::readContentBytes(path, out, ignored);
}

namespace {
LoadResult fail(LoadStatus s, std::string m) { return {s, std::move(m)}; }
}  // namespace

// Picks the status from the path of the first issue alone. An issue at path "version" with message
// "too new" becomes WrongVersion and "version: too new", while an empty path is taken as a parse
// error and gets no prefix. doc is assigned only on success.
LoadResult openRenderDocument(std::string_view text, const content::ContentKind& kind, json& doc) {
  content::ContentReport report;
  auto parsed = content::parseContent(text, std::string(kind.format), kind, report);
  if (!parsed) {
    // front() needs a non-empty list, so this relies on parseContent recording an issue whenever
    // it returns nothing.
    const content::ContentIssue& first = report.issues.front();
    const LoadStatus s = first.path == "format"    ? LoadStatus::WrongFormat
                         : first.path == "version" ? LoadStatus::WrongVersion
                         : first.path.empty()      ? LoadStatus::ParseError
                                                   : LoadStatus::InvalidData;
    return fail(s, (first.path.empty() ? "" : first.path + ": ") + first.message);
  }
  doc = std::move(*parsed);
  return {};
}

namespace {

// A flat array of finite numbers whose length is a multiple of `stride`.
LoadResult readFloats(const json& doc, const char* key, size_t stride, bool required, std::vector<float>& out) {
  auto it = doc.find(key);
  // A missing optional key leaves out untouched; callers pass an empty vector, so empty afterwards
  // stands for absent. An array written as [] ends the same way.
  if (it == doc.end()) {
    if (required) return fail(LoadStatus::InvalidData, std::string("\"") + key + "\" is missing");
    return {};
  }
  if (!it->is_array()) return fail(LoadStatus::InvalidData, std::string("\"") + key + "\" is not an array");
  out.clear();
  out.reserve(it->size());
  for (const json& x : *it) {
    float f = 0;
    if (!content::toFloat(x, f))
      return fail(LoadStatus::InvalidData, std::string("\"") + key + "\" holds a value that is not a finite number");
    out.push_back(f);
  }
  if (out.size() % stride != 0)
    return fail(LoadStatus::InvalidData,
                std::string("\"") + key + "\" length is not a multiple of " + std::to_string(stride));
  return {};
}

// Absence counts as success and keeps what out already holds, so callers put the defaults there
// first. False means the key is present but its value does not convert.
bool readVec(const json& doc, const char* key, float* out, size_t n) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  return content::toFloats(*it, std::span<float>(out, n));
}

bool readNumber(const json& doc, const char* key, float& out) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  return content::toFloat(*it, out);
}

// Any read failure is reported as NotFound, whatever its cause, with the reader's first message.
template <class Parse>
LoadResult loadFile(const std::filesystem::path& path, Parse parse) {
  std::string text;
  content::ContentReport report;
  if (!content::readContentBytes(path, text, report)) return fail(LoadStatus::NotFound, report.issues.front().message);
  return parse(text);
}

// Lists top-level keys only; those inside a blend shape are checked by hand in parseMeshJson.
const content::ContentKind kMeshKind{
    "hearthward.mesh", kMeshFormatVersion, {"name", "positions", "normals", "uvs", "colors", "triangles", "blendShapes"}};
const content::ContentKind kTerrainKind{
    "hearthward.terrain",
    kTerrainFormatVersion,
    {"size", "origin", "resolution", "baseHeight", "heights", "hills", "lowColor", "highColor", "colorHeight"}};

}  // namespace

LoadResult parseMeshJson(std::string_view text, Mesh& out) {
  json doc;
  if (LoadResult r = openRenderDocument(text, kMeshKind, doc); !r.ok()) return r;
  std::vector<float> pos, nrm, uv, col;
  if (LoadResult r = readFloats(doc, "positions", 3, true, pos); !r.ok()) return r;
  if (LoadResult r = readFloats(doc, "normals", 3, false, nrm); !r.ok()) return r;
  if (LoadResult r = readFloats(doc, "uvs", 2, false, uv); !r.ok()) return r;
  if (LoadResult r = readFloats(doc, "colors", 4, false, col); !r.ok()) return r;
  // The other per-vertex lists must match n: nine position numbers give n = 3, so normals need 9
  // numbers, uvs 6 and colors 12, and triangle indices run from 0 to 2.
  const size_t n = pos.size() / 3;
  if (n == 0) return fail(LoadStatus::InvalidData, "\"positions\" is empty");
  if (!nrm.empty() && nrm.size() / 3 != n)
    return fail(LoadStatus::InvalidData, "\"normals\" count differs from the positions");
  if (!uv.empty() && uv.size() / 2 != n)
    return fail(LoadStatus::InvalidData, "\"uvs\" count differs from the positions");
  if (!col.empty() && col.size() / 4 != n)
    return fail(LoadStatus::InvalidData, "\"colors\" count differs from the positions");
  auto tri = doc.find("triangles");
  if (tri == doc.end() || !tri->is_array())
    return fail(LoadStatus::InvalidData, "\"triangles\" is missing or not an array");
  if (tri->size() % 3 != 0) return fail(LoadStatus::InvalidData, "\"triangles\" length is not a multiple of 3");
  Mesh m;
  m.name = "mesh";
  if (auto name = doc.find("name"); name != doc.end()) {
    if (!name->is_string()) return fail(LoadStatus::InvalidData, "\"name\" is not text");
    m.name = name->get<std::string>();
  }
  for (const json& i : *tri) {
    // The range test is made on the 64-bit value before narrowing; 4294967296 cast to 32 bits
    // first would become 0 and pass. Negative and fractional numbers fail the unsigned test.
    if (!i.is_number_unsigned() || i.get<uint64_t>() >= n)
      return fail(LoadStatus::InvalidData,
                  "\"triangles\" holds an index outside the " + std::to_string(n) + " vertices");
    m.indices.push_back(i.get<uint32_t>());
  }
  m.vertices.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Vertex& v = m.vertices[i];
    v.position = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
    if (!nrm.empty()) v.normal = {nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]};
    if (!uv.empty()) v.uv = {uv[2 * i], uv[2 * i + 1]};
    if (!col.empty()) v.color = {col[4 * i], col[4 * i + 1], col[4 * i + 2], col[4 * i + 3]};
  }
  // Works from positions and indices, so it has to follow both loops.
  if (nrm.empty()) m.recalculateNormals();
  if (auto shapes = doc.find("blendShapes"); shapes != doc.end()) {
    if (!shapes->is_array()) return fail(LoadStatus::InvalidData, "\"blendShapes\" is not an array");
    for (const json& sh : *shapes) {
      const std::string where = "blend shape " + std::to_string(m.blendShapes.size());
      if (!sh.is_object()) return fail(LoadStatus::InvalidData, where + " is not an object");
      for (auto it = sh.begin(); it != sh.end(); ++it)
        if (it.key() != "name" && it.key() != "positions" && it.key() != "normals")
          return fail(LoadStatus::InvalidData, where + " has an unknown key \"" + it.key() + "\"");
      BlendShape b;
      auto name = sh.find("name");
      if (name == sh.end() || !name->is_string()) return fail(LoadStatus::InvalidData, where + " has no \"name\" text");
      b.name = name->get<std::string>();
      std::vector<float> dp, dn;
      if (LoadResult r = readFloats(sh, "positions", 3, true, dp); !r.ok())
        return fail(r.status, where + " (\"" + b.name + "\"): " + r.message);
      if (LoadResult r = readFloats(sh, "normals", 3, false, dn); !r.ok())
        return fail(r.status, where + " (\"" + b.name + "\"): " + r.message);
      // The loop below reads n triples from dp, so a shorter list has to be refused first. Normals
      // may be left out, but not partly given.
      if (dp.size() / 3 != n || (!dn.empty() && dn.size() / 3 != n))
        return fail(LoadStatus::InvalidData, where + " (\"" + b.name + "\") has " + std::to_string(dp.size() / 3) +
                                                 " offsets for " + std::to_string(n) + " vertices");
      for (size_t i = 0; i < n; ++i) b.deltaPositions.emplace_back(dp[3 * i], dp[3 * i + 1], dp[3 * i + 2]);
      for (size_t i = 0; i < dn.size() / 3; ++i) b.deltaNormals.emplace_back(dn[3 * i], dn[3 * i + 1], dn[3 * i + 2]);
      m.blendShapes.push_back(std::move(b));
    }
  }
  m.markChanged();
  out = std::move(m);
  return {};
}

LoadResult loadMeshFile(const std::filesystem::path& path, Mesh& out) {
  return loadFile(path, [&](const std::string& t) { return parseMeshJson(t, out); });
}

// The fallback box takes its name from the file, so "props/rock.json" yields "rock"; a loaded mesh
// keeps the name in its JSON, or "mesh" when there is none.
std::shared_ptr<Mesh> loadMeshOrFallback(const std::filesystem::path& path) {
  auto mesh = std::make_shared<Mesh>();
  LoadResult r = loadMeshFile(path, *mesh);
  if (!r.ok()) {
    log::error("mesh file " + path.string() + ": " + r.message + "; using a unit box instead");
    *mesh = primitives::box();
    mesh->name = path.stem().string();
  }
  return mesh;
}

// Terrain ---------------------------------------------------------------------------------------

float Terrain::heightAt(float x, float z) const {
  // With fewer than two samples a side there is no cell to interpolate in, and a heights list of
  // another length could be indexed out of bounds, so both count as flat ground.
  if (resolution < 2 || heights.size() != static_cast<size_t>(resolution) * resolution) return origin.y;
  // Converts world position to sample units: with size 100, origin -50 and resolution 33, x = 0
  // gives 50 / 100 * 32 = 16.
  float fx = (x - origin.x) / size.x * static_cast<float>(resolution - 1);
  float fz = (z - origin.z) / size.y * static_cast<float>(resolution - 1);
  const float last = static_cast<float>(resolution - 1);
  fx = std::clamp(fx, 0.0f, last);
  fz = std::clamp(fz, 0.0f, last);
  // Capping the cell at resolution - 2 keeps x0 + 1 and z0 + 1 valid. On the far edge of 33
  // samples fx is 32, x0 becomes 31 and tx 1, which selects sample 32 exactly. The clamp above
  // makes fx non-negative, so the cast rounds down.
  int x0 = std::min(static_cast<int>(fx), resolution - 2), z0 = std::min(static_cast<int>(fz), resolution - 2);
  float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  auto h = [&](int ix, int iz) { return heights[static_cast<size_t>(iz) * resolution + ix]; };
  float a = glm::mix(h(x0, z0), h(x0 + 1, z0), tx);
  float b = glm::mix(h(x0, z0 + 1), h(x0 + 1, z0 + 1), tx);
  return origin.y + glm::mix(a, b, tz);
}

Mesh Terrain::buildMesh() const {
  Mesh m;
  m.name = "Terrain";
  // A resolution below 2 still gives one quad, and heights that do not fill the n x n grid are
  // ignored in favour of a flat surface.
  const int n = std::max(2, resolution);
  const bool hasHeights = heights.size() == static_cast<size_t>(n) * n;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(n - 1),
            fz = static_cast<float>(z) / static_cast<float>(n - 1);
      float h = hasHeights ? heights[static_cast<size_t>(z) * n + x] : 0;
      Vertex v;
      v.position = origin + glm::vec3(fx * size.x, h, fz * size.y);
      // Texture coordinates advance by 1 every 10 units, whatever the size or resolution.
      v.uv = {fx * size.x * 0.1f, fz * size.y * 0.1f};
      // Uses the height above origin.y: with colorHeight 4, h = 1 goes a quarter of the way to
      // highColor. Negative h stays at lowColor, and a colorHeight of zero or less gives lowColor
      // everywhere without dividing.
      float t = colorHeight > 0 ? std::clamp(h / colorHeight, 0.0f, 1.0f) : 0;
      v.color = glm::vec4(glm::mix(lowColor, highColor, t), 1);
      m.vertices.push_back(v);
    }
  const uint32_t cols = static_cast<uint32_t>(n);
  for (uint32_t z = 0; z + 1 < cols; ++z)
    for (uint32_t x = 0; x + 1 < cols; ++x) {
      uint32_t i = z * cols + x;
      // Two triangles per cell share the diagonal from i to i + cols + 1, wound so that their
      // right-hand normal points up along +y. With n = 2 the list is 0, 2, 3, 0, 3, 1.
      m.indices.insert(m.indices.end(), {i, i + cols, i + cols + 1, i, i + cols + 1, i + 1});
    }
  m.recalculateNormals();
  return m;
}

Terrain Terrain::flat(glm::vec2 size, int resolution) {
  Terrain t;
  t.size = size;
  t.origin = {-size.x * 0.5f, 0, -size.y * 0.5f};
  t.resolution = std::max(2, resolution);
  t.heights.assign(static_cast<size_t>(t.resolution) * t.resolution, 0.0f);
  return t;
}

LoadResult parseTerrainJson(std::string_view text, Terrain& out) {
  json doc;
  if (LoadResult r = openRenderDocument(text, kTerrainKind, doc); !r.ok()) return r;
  Terrain t;
  float sz[2] = {t.size.x, t.size.y};
  // A missing size passes with the default kept. Zero is refused because heightAt divides by both
  // extents.
  if (!readVec(doc, "size", sz, 2) || sz[0] <= 0 || sz[1] <= 0)
    return fail(LoadStatus::InvalidData, "\"size\" must be two positive numbers");
  t.size = {sz[0], sz[1]};
  // The default origin centres the terrain, so it depends on the size just read: 200 x 80 gives
  // -100, 0, -40.
  float o[3] = {-sz[0] * 0.5f, 0, -sz[1] * 0.5f};
  if (!readVec(doc, "origin", o, 3)) return fail(LoadStatus::InvalidData, "\"origin\" must be three numbers");
  t.origin = {o[0], o[1], o[2]};
  auto res = doc.find("resolution");
  if (res != doc.end()) {
    int r = 0;
    // The lower bound keeps n - 1, the divisor in the hill loop, above zero; the upper one limits
    // the grid to 513 * 513 = 263169 samples.
    if (!content::toInteger(*res, r) || r < 2 || r > 513)
      return fail(LoadStatus::InvalidData, "\"resolution\" must be a whole number from 2 to 513");
    t.resolution = r;
  }
  float base = 0;
  if (!readNumber(doc, "baseHeight", base)) return fail(LoadStatus::InvalidData, "\"baseHeight\" must be a number");
  const size_t n = static_cast<size_t>(t.resolution);
  // Every sample starts at the base height; rows and then hills are added on top, so the three
  // sources combine rather than replace each other.
  t.heights.assign(n * n, base);
  if (auto hs = doc.find("heights"); hs != doc.end()) {
    if (!hs->is_array() || hs->size() != n)
      return fail(LoadStatus::InvalidData, "\"heights\" must hold " + std::to_string(n) + " rows");
    for (size_t z = 0; z < n; ++z) {
      const json& row = (*hs)[z];
      if (!row.is_array() || row.size() != n)
        return fail(LoadStatus::InvalidData,
                    "\"heights\" row " + std::to_string(z) + " must hold " + std::to_string(n) + " numbers");
      for (size_t x = 0; x < n; ++x) {
        float h = 0;
        if (!content::toFloat(row[x], h))
          return fail(LoadStatus::InvalidData, "\"heights\" holds a value that is not a finite number");
        t.heights[z * n + x] += h;
      }
    }
  }
  if (auto hills = doc.find("hills"); hills != doc.end()) {
    if (!hills->is_array()) return fail(LoadStatus::InvalidData, "\"hills\" is not an array");
    for (const json& hill : *hills) {
      float c[2] = {0, 0}, r = 0, h = 0;
      // r starts at 0, so a hill without a radius fails the r <= 0 test instead of dividing by
      // zero below.
      if (!hill.is_object() || !hill.contains("center") || !readVec(hill, "center", c, 2) ||
          !readNumber(hill, "radius", r) || !readNumber(hill, "height", h) || r <= 0)
        return fail(LoadStatus::InvalidData,
                    "each hill needs \"center\" [x, z], a positive \"radius\" and a \"height\"");
      for (size_t z = 0; z < n; ++z)
        for (size_t x = 0; x < n; ++x) {
          float wx = t.origin.x + t.size.x * static_cast<float>(x) / static_cast<float>(n - 1);
          float wz = t.origin.z + t.size.y * static_cast<float>(z) / static_cast<float>(n - 1);
          float d = glm::length(glm::vec2(wx - c[0], wz - c[1])) / r;
          // A raised cosine: the full h at the centre, half of it at d = 0.5, and 0 at the rim,
          // where it meets the ground without a crease. For h = 4 that is 4, 2 and 0. Overlapping
          // hills add up.
          if (d < 1) t.heights[z * n + x] += h * 0.5f * (1 + std::cos(d * 3.14159265f));
        }
    }
  }
  float lc[3] = {t.lowColor.r, t.lowColor.g, t.lowColor.b}, hc[3] = {t.highColor.r, t.highColor.g, t.highColor.b};
  if (!readVec(doc, "lowColor", lc, 3) || !readVec(doc, "highColor", hc, 3) ||
      !readNumber(doc, "colorHeight", t.colorHeight))
    return fail(LoadStatus::InvalidData,
                "\"lowColor\"/\"highColor\" must be three numbers and \"colorHeight\" a number");
  // Finite inputs can still overflow when summed, so the totals are tested once all three sources
  // are in.
  for (float h : t.heights)
    if (!std::isfinite(h))
      return fail(LoadStatus::InvalidData, "the heights (base, rows and hills together) leave the range of numbers");
  t.lowColor = {lc[0], lc[1], lc[2]};
  t.highColor = {hc[0], hc[1], hc[2]};
  out = std::move(t);
  return {};
}

LoadResult loadTerrainFile(const std::filesystem::path& path, Terrain& out) {
  return loadFile(path, [&](const std::string& t) { return parseTerrainJson(t, out); });
}

// The fallback uses flat()'s default resolution of 2, a single quad reaching from -50 to 50 on
// both axes.
Terrain loadTerrainOrFallback(const std::filesystem::path& path) {
  Terrain t;
  LoadResult r = loadTerrainFile(path, t);
  if (!r.ok()) {
    log::error("terrain file " + path.string() + ": " + r.message + "; using a flat 100 x 100 terrain instead");
    return Terrain::flat({100, 100});
  }
  return t;
}

}  // namespace engine
