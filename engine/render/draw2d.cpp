/*
 * Records 2-D quads as vertices, indices and batches for a backend to draw in order. Both quad
 * forms end in the corner version, which drops what cannot show, picks a batch, then appends four
 * vertices and six indices. The clip stack and the view decide what is dropped, and the clip also
 * becomes part of the batch.
 */
#include "engine/render/draw2d.h"

#include <algorithm>

namespace engine {

namespace {
glm::vec4 intersect(glm::vec4 a, glm::vec4 b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  // Works on far edges, then turns back to sizes; rectangles that do not meet get size 0, never a
  // negative one.
  float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

// Stores the clip already intersected with its parents, so the top entry alone is the full limit
// and a pop restores the outer one.
void DrawList2D::pushClip(glm::vec4 rect) { clips_.push_back(clips_.empty() ? rect : intersect(clips_.back(), rect)); }

void DrawList2D::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void DrawList2D::clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  clips_.clear();
}

glm::vec4 Effect2D::apply(glm::vec4 c) const {
  const float g = std::clamp(grayscale, 0.0f, 1.0f);
  const float grey = glm::dot(glm::vec3(c), glm::vec3(0.299f, 0.587f, 0.114f));
  // Brightness applies after the grey mix and is not clamped: pure red fully greyed at brightness
  // 2 gives 0.598 in each channel.
  const glm::vec3 rgb = (glm::vec3(c) + (glm::vec3(grey) - glm::vec3(c)) * g) * brightness;
  return {rgb, c.a};
}

void DrawList2D::addBatchFor(const std::shared_ptr<Texture>& texture, Effect2D effect) {
  const bool clipped = !clips_.empty();
  const glm::vec4 clip = clipped ? clips_.back() : glm::vec4(0);
  if (!batches_.empty()) {
    // Only the last batch may be extended, since joining an earlier one would change the drawing
    // order: textures A, B, A make three batches.
    const Batch2D& b = batches_.back();
    if (b.texture == texture && b.effect == effect && b.clipped == clipped && (!clipped || b.clip == clip)) return;
  }
  // Starts at the current end of the indices with a count of 0, so it must be added before the
  // quad's indices are.
  batches_.push_back({texture, clipped, clip, static_cast<uint32_t>(indices_.size()), 0, effect});
}

void DrawList2D::quad(glm::vec4 rect, glm::vec4 color, std::shared_ptr<Texture> texture, glm::vec4 uvRect,
                      Effect2D effect) {
  std::array<Vertex2D, 4> c = {
      Vertex2D{{rect.x, rect.y}, {uvRect.x, uvRect.y}, color},
      Vertex2D{{rect.x + rect.z, rect.y}, {uvRect.x + uvRect.z, uvRect.y}, color},
      Vertex2D{{rect.x + rect.z, rect.y + rect.w}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w}, color},
      Vertex2D{{rect.x, rect.y + rect.w}, {uvRect.x, uvRect.y + uvRect.w}, color},
  };
  quad(c, texture, effect);
}

void DrawList2D::quad(const std::array<Vertex2D, 4>& corners, const std::shared_ptr<Texture>& texture,
                      Effect2D effect) {
  // A quad with no alpha at any corner leaves the screen as it was (the layer blends by the
  // source's alpha): it is not sent, so an invisible full-screen panel costs no fill.
  if (corners[0].color.a <= 0 && corners[1].color.a <= 0 && corners[2].color.a <= 0 && corners[3].color.a <= 0) return;
  // Tests the bounding box of the corners, so a rotated quad may be kept though it misses the
  // rectangle. Dropping happens before a batch is chosen, so no batch is left empty.
  if (!clips_.empty() || hasView_) {
    glm::vec2 lo = corners[0].position, hi = corners[0].position;
    for (const Vertex2D& v : corners) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    // Entirely on or past an edge: it covers no pixel centre inside the rectangle.
    auto outside = [&lo, &hi](glm::vec4 c) {
      return hi.x <= c.x || hi.y <= c.y || lo.x >= c.x + c.z || lo.y >= c.y + c.w;
    };
    if (!clips_.empty() && outside(clips_.back())) return;
    if (hasView_ && outside(view_)) return;
  }
  addBatchFor(texture, effect);
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), corners.begin(), corners.end());
  // Two triangles share the diagonal from corner 0 to 2; the second quad, with base 4, adds 4, 5,
  // 6, 4, 6, 7.
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  batches_.back().indexCount += 6;
}

}  // namespace engine
