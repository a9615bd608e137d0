/*
 * Places copies of one template mesh along straight segments and keeps the result in three flat
 * arrays. Adding, replacing or removing a line changes only these cached arrays, so ApplyToMesh
 * must follow before a mesh shows the edit, while ClearLines empties cache and mesh together. A
 * line is found by multiplying its index by the template's array sizes, which is why the edits
 * take the template again.
 */
#include "game/foundation/geometry/LineWebMesh_Cache.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"

namespace hw {

glm::mat4 LineWebMesh_Cache::segmentPlacement(glm::vec3 p1, glm::vec3 p2) {
  const glm::vec3 d = p2 - p1;
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p1);
  // The factors act on a vertex from right to left: scale, rotation, translation. A template
  // running from z = 0 to z = 1 thus spans p1 to p2.
  m = m * glm::mat4_cast(engine::lookRotation(d, glm::vec3(0, 1, 0)));
  return glm::scale(m, glm::vec3(0.1f, 0.1f, glm::length(d)));
}

std::vector<int32_t> LineWebMesh_Cache::templateTris(const MeshArrays& lineMesh) {
  std::vector<int32_t> out;
  for (const auto& sub : lineMesh.subMeshes) out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

std::vector<glm::vec3> LineWebMesh_Cache::vert_to_world(const glm::mat4& trs, const std::vector<glm::vec3>& verts) {
  std::vector<glm::vec3> out;
  out.reserve(verts.size());
  for (const glm::vec3& v : verts) out.emplace_back(trs * glm::vec4(v, 1.0f));
  return out;
}

std::vector<glm::vec3> LineWebMesh_Cache::norm_to_world(const glm::mat4& trs, const std::vector<glm::vec3>& normals) {
  // inverse(L)^T = cofactor(L) / det(L); the cofactor matrix (columns c1 x c2, c2 x c0, c0 x c1)
  // exists also for a singular L, and only the sign of det matters once normalised.
  const glm::vec3 c0(trs[0]), c1(trs[1]), c2(trs[2]);
  const glm::mat3 cof(glm::cross(c1, c2), glm::cross(c2, c0), glm::cross(c0, c1));
  const float det = glm::dot(c0, glm::cross(c1, c2));
  // A mirroring placement has a negative det and its cofactors point the normals inward, so they
  // are flipped back. A zero det counts as positive.
  const float sign = det < 0.0f ? -1.0f : 1.0f;
  std::vector<glm::vec3> out;
  out.reserve(normals.size());
  for (const glm::vec3& n : normals) {
    const glm::vec3 m = sign * (cof * n);
    const float len = glm::length(m);
    // For a zero-length segment c2 is zero and only cof's third column survives, so a normal with
    // z = 0 comes out as the zero vector.
    out.push_back(len > 0.0f && std::isfinite(len) ? m / len : glm::vec3(0));
  }
  return out;
}

void LineWebMesh_Cache::AddLine(const MeshArrays& lineMesh, glm::vec3 p1, glm::vec3 p2) {
  // Read before the insert below: with 4 vertices per template, the second line's indices start at
  // 4.
  const auto base = static_cast<int32_t>(_verts.size());
  const glm::mat4 trs = segmentPlacement(p1, p2);
  const auto v = vert_to_world(trs, lineMesh.vertices);
  const auto n = norm_to_world(trs, lineMesh.normals);
  _verts.insert(_verts.end(), v.begin(), v.end());
  _normals.insert(_normals.end(), n.begin(), n.end());
  for (int32_t i : templateTris(lineMesh)) _tris.push_back(i + base);
}

void LineWebMesh_Cache::SubstituteLine(const MeshArrays& lineMesh, int lineIx, glm::vec3 newP1, glm::vec3 newP2) {
  const size_t V = lineMesh.vertices.size(), N = lineMesh.normals.size();
  // The sign test has to stand on its own, since index -1 gives (-1 + 1) * V = 0 and would pass
  // the size tests. Indices need no rewrite because the slot keeps its vertex numbers.
  if (lineIx < 0 || (lineIx + 1) * V > _verts.size() || (lineIx + 1) * N > _normals.size()) return;
  const glm::mat4 trs = segmentPlacement(newP1, newP2);
  const auto v = vert_to_world(trs, lineMesh.vertices);
  const auto n = norm_to_world(trs, lineMesh.normals);
  std::copy(v.begin(), v.end(), _verts.begin() + static_cast<std::ptrdiff_t>(lineIx * V));
  std::copy(n.begin(), n.end(), _normals.begin() + static_cast<std::ptrdiff_t>(lineIx * N));
}

void LineWebMesh_Cache::RmvLine(const MeshArrays& lineMesh, int line_ix) {
  const size_t V = lineMesh.vertices.size(), N = lineMesh.normals.size();
  const size_t T = templateTris(lineMesh).size();
  if (line_ix < 0 || (line_ix + 1) * V > _verts.size() || (line_ix + 1) * N > _normals.size() ||
      (line_ix + 1) * T > _tris.size())
    return;
  const auto at = [](size_t k) { return static_cast<std::ptrdiff_t>(k); };
  _verts.erase(_verts.begin() + at(line_ix * V), _verts.begin() + at((line_ix + 1) * V));
  _normals.erase(_normals.begin() + at(line_ix * N), _normals.begin() + at((line_ix + 1) * N));
  _tris.erase(_tris.begin() + at(line_ix * T), _tris.begin() + at((line_ix + 1) * T));
  for (size_t i = line_ix * T; i < _tris.size(); ++i) _tris[i] -= static_cast<int32_t>(V);
}

void LineWebMesh_Cache::ClearLines(MeshArrays& meshToChange) {
  _verts.clear();
  _normals.clear();
  _tris.clear();
  meshToChange.vertices.clear();
  meshToChange.normals.clear();
  meshToChange.setTriangles({});
}

void LineWebMesh_Cache::ApplyToMesh(MeshArrays& meshToChange) const {
  meshToChange.vertices = _verts;
  meshToChange.normals = _normals;
  meshToChange.setTriangles(_tris);
}

}  // namespace hw
