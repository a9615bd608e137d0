#include "tools/geometry_bake/delaunay_bake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace hw::bake {

namespace {

using dvec3 = glm::dvec3;

constexpr double kSuper = 1000.0;    // enclosing tetrahedron, in unit-ball coordinates
constexpr double kWeight = 1e-9;     // scale of the tie-breaking lifting weights
constexpr double kFlat = 1e-13;      // |6 V| at or below this counts as not visible / flat
constexpr double kDuplicate = 1e-7;  // points closer than this (unit-ball units) are duplicates

double orient(const dvec3& a, const dvec3& b, const dvec3& c, const dvec3& d) {
  return glm::dot(b - a, glm::cross(c - a, d - a));
}

double det3(const dvec3& a, const dvec3& b, const dvec3& c) { return glm::dot(a, glm::cross(b, c)); }

struct Tet {
  std::array<int, 4> v{};
  std::array<int, 4> n{-1, -1, -1, -1};
  bool alive = true;
};

class Builder {
 public:
  explicit Builder(std::vector<dvec3> pts, std::vector<double> weights) : p_(std::move(pts)), w_(std::move(weights)) {}

  // Returns false when a point could not be placed (outside the enclosing tetrahedron).
  bool run(int realCount) {
    const int s = static_cast<int>(p_.size());
    p_.push_back({kSuper, kSuper, kSuper});
    p_.push_back({kSuper, -kSuper, -kSuper});
    p_.push_back({-kSuper, kSuper, -kSuper});
    p_.push_back({-kSuper, -kSuper, kSuper});
    for (int k = 0; k < 4; ++k) w_.push_back(0.0);
    Tet t;
    t.v = {s, s + 1, s + 2, s + 3};
    if (orient(p_[s], p_[s + 1], p_[s + 2], p_[s + 3]) < 0) std::swap(t.v[0], t.v[1]);
    tets_.push_back(t);
    for (int i = 0; i < realCount; ++i)
      if (!insert(i)) return false;
    return true;
  }

  const std::vector<Tet>& tets() const { return tets_; }
  const dvec3& point(int i) const { return p_[i]; }

 private:
  double lifted(int i, const dvec3& q, int qi) const {
    const dvec3 d = p_[i] - q;
    return glm::dot(d, d) + w_[i] - w_[qi];
  }

  // The point lies inside the weighted circumsphere (power test) of the tetrahedron.
  bool conflicts(const Tet& t, int qi) const {
    const dvec3& q = p_[qi];
    std::array<std::array<double, 4>, 4> m;
    for (int r = 0; r < 4; ++r) {
      const dvec3 d = p_[t.v[r]] - q;
      m[r] = {d.x, d.y, d.z, lifted(t.v[r], q, qi)};
    }
    // 4 x 4 determinant by expansion along the last column.
    double det = 0;
    for (int r = 0; r < 4; ++r) {
      dvec3 rows[3];
      int k = 0;
      for (int o = 0; o < 4; ++o)
        if (o != r) rows[k++] = dvec3(m[o][0], m[o][1], m[o][2]);
      const double minor = det3(rows[0], rows[1], rows[2]);
      det += ((r + 3) % 2 == 0 ? 1.0 : -1.0) * m[r][3] * minor;
    }
    // Tetrahedra are kept positively oriented; for them, inside means det < 0 in this layout.
    return det < 0;
  }

  double orientWith(const Tet& t, int slot, int qi) const {
    dvec3 v[4];
    for (int k = 0; k < 4; ++k) v[k] = p_[t.v[k]];
    v[slot] = p_[qi];
    return orient(v[0], v[1], v[2], v[3]);
  }

  int locate(int qi) const {
    int best = -1;
    double bestMin = -1e300;
    for (int i = 0; i < static_cast<int>(tets_.size()); ++i) {
      if (!tets_[i].alive) continue;
      double mn = 1e300;
      for (int k = 0; k < 4; ++k) mn = std::min(mn, orientWith(tets_[i], k, qi));
      if (mn >= 0) return i;
      if (mn > bestMin) bestMin = mn, best = i;  // rounding at a face: the least-outside one
    }
    return best;
  }

  bool insert(int qi) {
    const int seed = locate(qi);
    if (seed < 0) return false;
    std::vector<char> in(tets_.size(), 0);
    std::vector<int> cavity{seed};
    in[seed] = 1;
    for (size_t head = 0; head < cavity.size(); ++head) {
      for (int nb : tets_[cavity[head]].n) {
        if (nb < 0 || in[nb]) continue;
        if (conflicts(tets_[nb], qi)) {
          in[nb] = 1;
          cavity.push_back(nb);
        }
      }
    }
    // Grow the cavity until the point sees every boundary face strictly from inside.
    struct Face {
      int tet, slot;
    };
    std::vector<Face> boundary;
    for (bool grew = true; grew;) {
      grew = false;
      boundary.clear();
      for (size_t c = 0; c < cavity.size() && !grew; ++c) {
        const Tet& t = tets_[cavity[c]];
        for (int k = 0; k < 4; ++k) {
          const int nb = t.n[k];
          if (nb >= 0 && in[nb]) continue;
          if (orientWith(t, k, qi) > kFlat) {
            boundary.push_back({cavity[c], k});
          } else if (nb >= 0) {
            in[nb] = 1;
            cavity.push_back(nb);
            grew = true;
            break;
          } else {
            return false;  // the enclosing tetrahedron's own face: cannot happen for points inside it
          }
        }
      }
    }
    // Replace the cavity by the tetrahedra joining its boundary faces to the point. Everything
    // read from the old tetrahedra is taken before their slots are reused.
    struct NewTet {
      Tet tet;
      int slot;      // the point's slot
      int outside;   // neighbour across the boundary face, -1 on the enclosing hull
      int backSlot;  // the outside neighbour's slot that pointed into the cavity
    };
    std::vector<NewTet> made;
    made.reserve(boundary.size());
    for (const Face& f : boundary) {
      NewTet m;
      m.tet.v = tets_[f.tet].v;
      m.tet.v[f.slot] = qi;
      m.tet.n = {-1, -1, -1, -1};
      m.slot = f.slot;
      m.outside = tets_[f.tet].n[f.slot];
      m.backSlot = -1;
      if (m.outside >= 0)
        for (int k = 0; k < 4; ++k)
          if (tets_[m.outside].n[k] == f.tet) m.backSlot = k;
      m.tet.n[f.slot] = m.outside;
      made.push_back(m);
    }
    std::vector<int> free;
    for (int c : cavity) {
      tets_[c].alive = false;
      free.push_back(c);
    }
    std::vector<int> index(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
      if (!free.empty()) {
        index[i] = free.back();
        free.pop_back();
        tets_[index[i]] = made[i].tet;
      } else {
        index[i] = static_cast<int>(tets_.size());
        tets_.push_back(made[i].tet);
      }
    }
    for (int c : free) tets_[c].alive = false;
    std::map<std::pair<int, int>, std::pair<int, int>> openEdges;  // edge -> (new tet, slot)
    for (size_t i = 0; i < made.size(); ++i) {
      const int idx = index[i];
      const NewTet& m = made[i];
      if (m.outside >= 0 && m.backSlot >= 0) tets_[m.outside].n[m.backSlot] = idx;
      for (int j = 0; j < 4; ++j) {
        if (j == m.slot) continue;
        int a = -1, b = -1;
        for (int k = 0; k < 4; ++k)
          if (k != j && k != m.slot) (a < 0 ? a : b) = m.tet.v[k];
        const auto key = std::minmax(a, b);
        auto it = openEdges.find(key);
        if (it == openEdges.end()) {
          openEdges.emplace(key, std::make_pair(idx, j));
        } else {
          tets_[idx].n[j] = it->second.first;
          tets_[it->second.first].n[it->second.second] = idx;
          openEdges.erase(it);
        }
      }
    }
    return openEdges.empty();
  }

  std::vector<dvec3> p_;
  std::vector<double> w_;
  std::vector<Tet> tets_;
};

uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

Matrix3x3 weightMatrix(glm::vec3 x, glm::vec3 y, glm::vec3 z, glm::vec3 w) {
  return Matrix3x3::Inverse(Matrix3x3(x - w, y - w, z - w));
}

MeshBakeResult bakeDelaunayMesh(const std::vector<glm::vec3>& points) {
  MeshBakeResult out;
  const int n = static_cast<int>(points.size());
  if (n < 4) {
    out.error = "needs at least 4 points, got " + std::to_string(n);
    return out;
  }
  dvec3 lo(1e300), hi(-1e300);
  for (int i = 0; i < n; ++i) {
    const glm::vec3 p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      out.error = "point " + std::to_string(i) + " is not finite";
      return out;
    }
    lo = glm::min(lo, dvec3(p));
    hi = glm::max(hi, dvec3(p));
  }
  const dvec3 centre = (lo + hi) * 0.5;
  const double radius = std::max(glm::length(hi - lo) * 0.5, 1e-30);
  std::vector<dvec3> q(n);
  std::vector<double> weights(n);
  for (int i = 0; i < n; ++i) {
    q[i] = (dvec3(points[i]) - centre) / radius;
    weights[i] = kWeight * (mix(static_cast<uint32_t>(i) + 0x9e3779b9U) / 4294967296.0);
  }
  {  // duplicates, found through a sort on x
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return q[a].x < q[b].x; });
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n && q[order[j]].x - q[order[i]].x <= kDuplicate; ++j)
        if (glm::length(q[order[j]] - q[order[i]]) <= kDuplicate) {
          const int a = std::min(order[i], order[j]), b = std::max(order[i], order[j]);
          out.error = "points " + std::to_string(a) + " and " + std::to_string(b) + " coincide";
          return out;
        }
  }
  Builder builder(q, weights);
  if (!builder.run(n)) {
    out.error = "insertion failed (rounding trouble in the input's arrangement)";
    return out;
  }
  // Keep the tetrahedra of real points only; renumber them and their neighbours.
  const auto& tets = builder.tets();
  std::vector<int> remap(tets.size(), -1);
  int kept = 0;
  for (size_t i = 0; i < tets.size(); ++i) {
    const Tet& t = tets[i];
    if (!t.alive) continue;
    if (std::all_of(t.v.begin(), t.v.end(), [&](int v) { return v < n; })) remap[i] = kept++;
  }
  if (kept == 0) {
    out.error = "the points span no volume (all on one plane or line)";
    return out;
  }
  geometry_content::MeshRecord& mesh = out.mesh;
  mesh.verts = points;
  mesh.tetras.resize(kept);
  const dvec3 mean = [&] {
    dvec3 s(0);
    for (const glm::vec3& p : points) s += dvec3(p);
    return s / static_cast<double>(n);
  }();
  double bestDist = 1e300;
  for (size_t i = 0; i < tets.size(); ++i) {
    if (remap[i] < 0) continue;
    const Tet& t = tets[i];
    DelaunayMeshTetra& d = mesh.tetras[remap[i]];
    // Slots 0 and 1 swapped: stored tetrahedra have (x - w) . ((y - w) x (z - w)) > 0.
    const std::array<int, 4> slot{1, 0, 2, 3};
    d._x_ix = t.v[slot[0]], d._y_ix = t.v[slot[1]], d._z_ix = t.v[slot[2]], d._w_ix = t.v[slot[3]];
    int32_t* nb[4] = {&d._x_neighborIx, &d._y_neighborIx, &d._z_neighborIx, &d._w_neighborIx};
    for (int k = 0; k < 4; ++k) *nb[k] = t.n[slot[k]] >= 0 ? remap[t.n[slot[k]]] : -1;
    d._invMtx = weightMatrix(points[d._x_ix], points[d._y_ix], points[d._z_ix], points[d._w_ix]);
    const dvec3 c =
        (dvec3(points[t.v[0]]) + dvec3(points[t.v[1]]) + dvec3(points[t.v[2]]) + dvec3(points[t.v[3]])) * 0.25;
    const double dist = glm::length(c - mean);
    if (dist < bestDist) bestDist = dist, mesh.centralTetra = remap[i];
  }
  mesh.bake_upToDate = true;
  out.ok = true;
  return out;
}

}  // namespace hw::bake
