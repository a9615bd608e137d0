// The 2-D drawing layer: textured and coloured quads in screen pixels (x right, y up from the
// bottom-left, like input positions), with nested clipping rectangles, batched for the backend.
//
// Rules: commands are recorded during the frame (before the render phase) and drawn over every
// camera in the order recorded; the list is cleared after it is drawn. Consecutive quads with the
// same texture, clip rectangle and effect share one batch. A quad entirely outside the clip or
// outside the view (the target's pixels, when set: pages and panels parked beside the screen) is
// dropped, and so is a quad whose four corners have no alpha (the layer blends by the source's
// alpha, so it would change no pixel: a see-through full-screen panel that catches touches costs
// no fill).
//
// Effects: a quad may be drawn with an effect (`Effect2D`, taken from a UI graphic's material):
// the textured, tinted colour is greyed by `grayscale` (0 full colour, 1 fully grey, by the
// luminance weights 0.299, 0.587, 0.114) and its colour channels multiplied by `brightness`;
// alpha is kept. `Effect2D::apply` is that step on the CPU, the model the backends follow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/texture.h"

namespace engine {

struct Vertex2D {
  glm::vec2 position{0};
  glm::vec2 uv{0};
  glm::vec4 color{1};
};

/// The grey-out and brightness step of a 2-D draw (the identity by default).
struct Effect2D {
  float grayscale = 0;   ///< clamped to 0..1 when applied
  float brightness = 1;  ///< multiplies the colour channels
  bool identity() const { return grayscale == 0 && brightness == 1; }
  /// The colour after the step (what a backend's pixel shows before blending).
  glm::vec4 apply(glm::vec4 color) const;
  friend bool operator==(const Effect2D&, const Effect2D&) = default;
};

struct Batch2D {
  std::shared_ptr<Texture> texture;  ///< none: white
  bool clipped = false;
  glm::vec4 clip{0};  ///< x, y, width, height in pixels (when clipped)
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  Effect2D effect;
};

class DrawList2D {
 public:
  /// Restricts later quads to `rect` (x, y, width, height), within the current clip.
  void pushClip(glm::vec4 rect);
  void popClip();
  /// The target's pixels (x, y, width, height): later quads entirely outside it are dropped (none
  /// of their pixels would be drawn). Unlike a clip it marks no batch clipped. Kept across
  /// `clear`; `clearView` drops it (then nothing is dropped for lying off the target).
  void setView(glm::vec4 rect) {
    view_ = rect;
    hasView_ = true;
  }
  void clearView() { hasView_ = false; }
  /// An axis-aligned quad; `uvRect` is (u, v, width, height) in the texture.
  void quad(glm::vec4 rect, glm::vec4 color, std::shared_ptr<Texture> texture = nullptr,
            glm::vec4 uvRect = {0, 0, 1, 1}, Effect2D effect = {});
  /// Any four corners (counter-clockwise on screen from the bottom-left), with their uvs and colours.
  void quad(const std::array<Vertex2D, 4>& corners, const std::shared_ptr<Texture>& texture = nullptr,
            Effect2D effect = {});
  void clear();

  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<Batch2D>& batches() const { return batches_; }
  bool empty() const { return batches_.empty(); }

 private:
  void addBatchFor(const std::shared_ptr<Texture>& texture, Effect2D effect);
  std::vector<Vertex2D> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Batch2D> batches_;
  std::vector<glm::vec4> clips_;
  glm::vec4 view_{0};
  bool hasView_ = false;
};

}  // namespace engine
