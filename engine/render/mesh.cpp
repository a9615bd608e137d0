/*
 * Builds primitive shapes and combines, splits and deforms triangle meshes on the CPU. Round
 * shapes sweep a profile about the y axis through one shared helper and add flat discs where they
 * need caps, while box, plane and quad lay out their corners directly. Winding and vertex normals
 * are chosen together, so a triangle's front lies on the side its normals point to. Functions that
 * edit a mesh in place end with markChanged(), and that version number is also what splitting
 * records, so pieces can be matched to the state of the mesh they were cut from.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

// Covers every vertex, including ones no triangle uses. An empty mesh gives a zero box at the
// origin.
Bounds3 Mesh::bounds() const {
  if (vertices.empty()) return {};
  // Starts from the first vertex rather than a zero box, which would pull the origin into the
  // bounds of a mesh lying away from it.
  Bounds3 b{vertices[0].position, vertices[0].position};
  for (const Vertex& v : vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

// Works in three passes: assign each triangle a cell by its centre, counting-sort triangles by
// cell, then build one mesh per non-empty cell. A triangle is never cut, so a part's bounds can
// reach past its square and overlap a neighbour's. A null mesh gives no parts and a null source.
MeshParts splitIntoCells(const std::shared_ptr<Mesh>& whole, float cellSize) {
  MeshParts out;
  if (!whole) return out;
  out.source = whole.get();
  out.sourceVersion = whole->version();
  const Bounds3 all = whole->bounds();
  const glm::vec3 extent = all.size();
  // Written as !(cellSize > 0) so that NaN is caught too. The single part then shares the whole
  // mesh's pointer instead of copying it.
  if (!(cellSize > 0) || !std::isfinite(cellSize) || !std::isfinite(extent.x) || !std::isfinite(extent.z)) {
    out.parts.push_back({whole, all});
    return out;
  }
  // Rounds up so a partly filled last column still counts: an extent of 25 with cells of 10 gives
  // 3 columns. A mesh flat along x has extent 0 and still gets one.
  const int columns = std::max(1, static_cast<int>(std::ceil(extent.x / cellSize)));
  const int rows = std::max(1, static_cast<int>(std::ceil(extent.z / cellSize)));
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // Which cell each triangle goes to, then each cell's triangles copied with their vertices.
  std::vector<uint32_t> cellOf(whole->triangleCount());
  std::vector<uint32_t> counts(cells, 0);
  for (size_t t = 0; t < cellOf.size(); ++t) {
    const glm::vec3 c = (whole->vertices[whole->indices[3 * t]].position +
                         whole->vertices[whole->indices[3 * t + 1]].position +
                         whole->vertices[whole->indices[3 * t + 2]].position) / 3.0f;
    // The clamp keeps a centre on the far edge inside the grid: with extent 20 and cells of 10
    // there are 2 columns, and an offset of 20 gives 2, clamped to 1.
    const int cx = std::clamp(static_cast<int>(std::floor((c.x - all.min.x) / cellSize)), 0, columns - 1);
    const int cz = std::clamp(static_cast<int>(std::floor((c.z - all.min.z) / cellSize)), 0, rows - 1);
    // Cells are numbered row by row: with 3 columns, cz 1 and cx 2 give cell 5.
    cellOf[t] = static_cast<uint32_t>(cz * columns + cx);
    ++counts[cellOf[t]];
  }
  // The triangles in cell order (a counting sort keeps their order within a cell).
  std::vector<uint32_t> start(cells + 1, 0);
  // Running sum of the counts: counts 2, 0, 3 give starts 0, 2, 2, 5, so cell 2 owns order[2] to
  // order[4]. The extra last entry gives the final cell its end.
  for (size_t cell = 0; cell < cells; ++cell) start[cell + 1] = start[cell] + counts[cell];
  std::vector<uint32_t> order(cellOf.size());
  {
    // A scratch copy of the starts, advanced as each slot is filled; start itself must stay intact
    // for the loop that builds the parts.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t t = 0; t < cellOf.size(); ++t) order[next[cellOf[t]]++] = static_cast<uint32_t>(t);
  }
  std::vector<uint32_t> remap(whole->vertices.size());
  // mark[v] holds the last cell that copied vertex v, and remap[v] is valid only while that is the
  // current cell. Stamping with the cell number avoids clearing both arrays for each part.
  std::vector<uint32_t> mark(whole->vertices.size(), ~0u);
  for (uint32_t cell = 0; cell < cells; ++cell) {
    if (counts[cell] == 0) continue;
    auto part = std::make_shared<Mesh>();
    part->name = whole->name;
    part->indices.reserve(static_cast<size_t>(counts[cell]) * 3);
    for (uint32_t i = start[cell]; i < start[cell + 1]; ++i) {
      const size_t t = order[i];
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = whole->indices[3 * t + static_cast<size_t>(k)];
        // A vertex is copied the first time a cell meets it and reused within that cell; one used
        // by triangles in several cells is duplicated into each part.
        if (mark[v] != cell) {
          mark[v] = cell;
          remap[v] = static_cast<uint32_t>(part->vertices.size());
          part->vertices.push_back(whole->vertices[v]);
        }
        part->indices.push_back(remap[v]);
      }
    }
    out.parts.push_back({part, part->bounds()});
  }
  return out;
}

// Vertices are smoothed only where triangles share an index. Corners that share a position but
// have separate vertices keep a hard edge.
void Mesh::recalculateNormals() {
  for (Vertex& v : vertices) v.normal = glm::vec3(0);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vertex& a = vertices[indices[i]];
    Vertex& b = vertices[indices[i + 1]];
    Vertex& c = vertices[indices[i + 2]];
    // Left unnormalised on purpose of the weighting: the cross product's length is twice the
    // triangle's area, so larger triangles pull the shared normal harder.
    glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (Vertex& v : vertices) {
    float len = glm::length(v.normal);
    // A vertex used by no triangle, or only by zero-area ones, has no direction to normalise and
    // gets +y.
    v.normal = len > 0 ? v.normal / len : glm::vec3(0, 1, 0);
  }
  markChanged();
}

void Mesh::append(const Mesh& other, const glm::mat4& m) {
  // Taken before any vertex is added, so the other mesh's index 0 maps to the first appended
  // vertex.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale: scaling x
  // by 2 turns the direction (1, 1, 0) into (0.5, 1, 0). The result needs normalising again.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (Vertex v : other.vertices) {
    v.position = glm::vec3(m * glm::vec4(v.position, 1));
    glm::vec3 n = nm * v.normal;
    float len = glm::length(n);
    v.normal = len > 0 ? n / len : v.normal;
    vertices.push_back(v);
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  markChanged();
}

// The match is exact and case-sensitive, so "Box" gives none.
std::optional<PrimitiveType> parsePrimitiveType(std::string_view name) {
  if (name == "box") return PrimitiveType::Box;
  if (name == "sphere") return PrimitiveType::Sphere;
  if (name == "capsule") return PrimitiveType::Capsule;
  if (name == "cylinder") return PrimitiveType::Cylinder;
  if (name == "cone") return PrimitiveType::Cone;
  if (name == "plane") return PrimitiveType::Plane;
  if (name == "quad") return PrimitiveType::Quad;
  return std::nullopt;
}

namespace primitives {
namespace {

// Two triangles for the quad a b c d (in that order around it), front face toward n = (b-a)x(c-a).
void addQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A surface of revolution about y: profile points (radius, y, normal in the (r, y) plane, v).
struct ProfilePoint {
  float r, y;
  glm::vec2 n;
  float v;
};

// Each profile point becomes a row of segments + 1 vertices. The first and last columns share a
// position but have u 0 and 1, so the texture wraps without running backwards across the last
// segment.
void revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const uint32_t cols = static_cast<uint32_t>(segments + 1);
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vertex v;
      v.position = {p.r * ca, p.y, p.r * sa};
      v.normal = glm::normalize(glm::vec3(p.n.x * ca, p.n.y, p.n.x * sa));
      v.uv = {static_cast<float>(s) / static_cast<float>(segments), p.v};
      m.vertices.push_back(v);
    }
  }
  // Profile runs bottom to top; angle runs from +x toward +z. Outward front faces then go
  // (row, col) -> (row+1, col) -> (row+1, col+1) -> (row, col+1).
  for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // Rows are cols vertices apart: with 24 segments, cols is 25, and row 1 starts at base + 25.
      uint32_t i0 = base + r * cols + s, i1 = base + (r + 1) * cols + s;
      addQuad(m, i0, i1, i1 + 1, i0 + 1);
    }
  }
}

// Uses its own centre and rim vertices, so a cap's flat normal is not shared with the side it
// closes.
void disc(Mesh& m, float radius, float y, bool up, int segments) {
  const uint32_t center = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, up ? 1.f : -1.f, 0}, {0.5f, 0.5f}, glm::vec4(1)});
  for (int s = 0; s <= segments; ++s) {
    float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
    Vertex v;
    v.position = {radius * std::cos(a), y, radius * std::sin(a)};
    v.normal = {0, up ? 1.f : -1.f, 0};
    v.uv = {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
    m.vertices.push_back(v);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t a = center + 1 + s, b = a + 1;
    // The angle runs from +x toward +z, so centre, b, a faces +y and the reverse order faces -y.
    if (up)
      m.indices.insert(m.indices.end(), {center, b, a});
    else
      m.indices.insert(m.indices.end(), {center, a, b});
  }
}

}  // namespace

// Every face has its own four vertices, 24 in all, so normals stay flat at the edges.
Mesh box(glm::vec3 size) {
  Mesh m;
  m.name = "Box";
  glm::vec3 h = size * 0.5f;
  // Each face: normal, and two tangent axes u, v with u x v = -normal so that the corner order
  // (-u-v, -u+v, +u+v, +u-v) has its front toward the normal.
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Picks an axis that is not parallel to the normal, so the cross product below is a unit
    // vector.
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);  // u x v = u x (n x u) = n (for unit orthogonal) -> flip below
    u = -u;                          // now u x v = -n
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const glm::vec2& c : corners) {
      Vertex vx;
      // The sum has components of +1 or -1, scaled by the half size. For size (2, 4, 6), the first
      // corner of the +x face is (1, 1, -1) * (1, 2, 3) = (1, 2, -3).
      vx.position = (n + u * c.x + v * c.y) * h;
      vx.normal = n;
      vx.uv = {c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f};
      m.vertices.push_back(vx);
    }
    addQuad(m, base, base + 1, base + 2, base + 3);
  }
  return m;
}

Mesh sphere(float radius, int segments, int rings) {
  Mesh m;
  m.name = "Sphere";
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    // Latitude runs from the south pole to the north; with 16 rings, r = 8 is the equator.
    float phi = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    glm::vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back({radius * n.x, radius * n.y, n, static_cast<float>(r) / static_cast<float>(rings)});
  }
  revolve(m, profile, segments);
  return m;
}

Mesh capsule(float radius, float height, int segments, int rings) {
  Mesh m;
  m.name = "Capsule";
  // Half the length of the straight wall: height 2 and radius 0.5 give 0.5. A height below the
  // diameter gives 0, leaving a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  int cap = std::max(2, rings / 2);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= cap; ++r) {
    float phi = -glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(cap);
    glm::vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back({radius * n.x, -half + radius * n.y, n, 0});
  }
  // Repeats the equator row at the upper end; the quads between the two equator rows form the
  // straight wall.
  for (int r = 0; r <= cap; ++r) {
    float phi = glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(cap);
    glm::vec2 n(std::cos(phi), std::sin(phi));
    profile.push_back({radius * n.x, half + radius * n.y, n, 0});
  }
  // Keeps the division below defined when the height is zero.
  float total = height > 0 ? height : 1;
  for (ProfilePoint& p : profile) p.v = (p.y + height * 0.5f) / total;
  revolve(m, profile, segments);
  return m;
}

Mesh cylinder(float radius, float height, int segments) {
  Mesh m;
  m.name = "Cylinder";
  float h = height * 0.5f;
  revolve(m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  disc(m, radius, h, true, segments);
  disc(m, radius, -h, false, segments);
  return m;
}

Mesh cone(float radius, float height, int segments) {
  Mesh m;
  m.name = "Cone";
  float h = height * 0.5f;
  // Perpendicular to the slope, which runs along (-radius, height) in the profile plane. Radius
  // 0.5 and height 1 give about (0.894, 0.447).
  glm::vec2 n = glm::normalize(glm::vec2(height, radius));
  // The tip radius is tiny rather than zero, so both triangles of each side quad keep some area.
  revolve(m, {{radius, -h, n, 0}, {0.0001f, h, n, 1}}, segments);
  disc(m, radius, -h, false, segments);
  return m;
}

Mesh plane(float size, int subdivisions) {
  Mesh m;
  m.name = "Plane";
  int n = std::max(1, subdivisions);
  const uint32_t cols = static_cast<uint32_t>(n + 1);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(n), fz = static_cast<float>(z) / static_cast<float>(n);
      m.vertices.push_back({{(fx - 0.5f) * size, 0, (fz - 0.5f) * size}, {0, 1, 0}, {fx, fz}, glm::vec4(1)});
    }
  }
  for (uint32_t z = 0; z < static_cast<uint32_t>(n); ++z)
    for (uint32_t x = 0; x < static_cast<uint32_t>(n); ++x) {
      // With 10 subdivisions a row has 11 vertices, so x 2, z 1 is vertex 13 and the one below it
      // in z is 24.
      uint32_t i = z * cols + x;
      // (x,z) -> (x,z+1) -> (x+1,z+1) -> (x+1,z): (0,0,1) x (1,0,1) = (1*0-... ) points +y.
      addQuad(m, i, i + cols, i + cols + 1, i + 1);
    }
  return m;
}

Mesh quad(float size) {
  Mesh m;
  m.name = "Quad";
  float h = size * 0.5f;
  m.vertices = {{{-h, -h, 0}, {0, 0, -1}, {0, 0}, glm::vec4(1)},
                {{-h, h, 0}, {0, 0, -1}, {0, 1}, glm::vec4(1)},
                {{h, h, 0}, {0, 0, -1}, {1, 1}, glm::vec4(1)},
                {{h, -h, 0}, {0, 0, -1}, {1, 0}, glm::vec4(1)}};
  addQuad(m, 0, 1, 2, 3);
  return m;
}

Mesh make(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box:
      return box();
    case PrimitiveType::Sphere:
      return sphere();
    case PrimitiveType::Capsule:
      return capsule();
    case PrimitiveType::Cylinder:
      return cylinder();
    case PrimitiveType::Cone:
      return cone();
    case PrimitiveType::Plane:
      return plane();
    case PrimitiveType::Quad:
      return quad();
  }
  // Reached only by a value outside the enumerators.
  return box();
}

}  // namespace primitives
// Needs at least weightCount readable weights, and an out that is a different mesh from base,
// because assign may not read from its own vector.
void applyBlendShapes(const Mesh& base, const float* weights, size_t weightCount, Mesh& out) {
  // Restarts from the base on every call, so offsets from an earlier blend do not accumulate.
  out.vertices.assign(base.vertices.begin(), base.vertices.end());
  if (out.indices.size() != base.indices.size() || out.indices != base.indices)
    out.indices.assign(base.indices.begin(), base.indices.end());
  const size_t n = base.vertices.size();
  bool normalsMoved = false;
  for (size_t s = 0; s < base.blendShapes.size() && s < weightCount; ++s) {
    // A weight of 50 gives 0.5, so an offset of (0, 2, 0) moves the vertex up by 1.
    const float w = weights[s] / 100.0f;
    const BlendShape& shape = base.blendShapes[s];
    if (w == 0 || shape.deltaPositions.size() != n) continue;
    for (size_t i = 0; i < n; ++i) out.vertices[i].position += shape.deltaPositions[i] * w;
    if (shape.deltaNormals.size() == n) {
      normalsMoved = true;
      for (size_t i = 0; i < n; ++i) out.vertices[i].normal += shape.deltaNormals[i] * w;
    }
  }
  if (normalsMoved)
    for (Vertex& v : out.vertices) {
      const float len = glm::length(v.normal);
      // Offsets can cancel a normal almost entirely; such a normal is left as it is instead of
      // being divided by a near-zero length.
      if (len > 1e-8f) v.normal /= len;
    }
  out.markChanged();
}

}  // namespace engine
