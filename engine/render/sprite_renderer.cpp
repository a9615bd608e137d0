/*
 * Keeps a sprite's picture, material and quad in step. A picture reaches the material at once
 * through setTexture, or in onCreated when it was set or named in content before a material
 * existed. The quad follows lazily: quad() compares its inputs with those of the last build and
 * refills the same four vertices only on a difference.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/render/render_assets.h"

namespace engine {

void SpriteRenderer::setTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  if (Material* m = material()) m->setTexture("_MainTex", texture_);
}

glm::vec2 SpriteRenderer::size() const {
  if (!texture_ || texture_->image.width <= 0 || texture_->image.height <= 0) return {1, 1};
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  // A 200 x 100 picture at 100 pixels per unit gives 2 x 1; with uvRect.z at 0.5 it gives 1 x 1.
  return glm::vec2(static_cast<float>(texture_->image.width) * uvRect.z,
                   static_cast<float>(texture_->image.height) * uvRect.w) /
         ppu;
}

const std::shared_ptr<Mesh>& SpriteRenderer::quad() {
  if (!quad_) {
    quad_ = std::make_shared<Mesh>();
    quad_->name = "sprite";
    quad_->vertices.resize(4);
    quad_->indices = {0, 1, 2, 0, 2, 3};
  }
  const glm::vec2 sz = size();
  // Comparing the size also catches a changed pixelsPerUnit, a public field with no setter to
  // signal it.
  if (builtTexture_ == texture_.get() && builtUv_ == uvRect && builtColor_ == color && builtSize_ == sz) return quad_;
  builtTexture_ = texture_.get();
  builtUv_ = uvRect;
  builtColor_ = color;
  builtSize_ = sz;
  const glm::vec2 h = sz * 0.5f;
  const glm::vec2 uv0(uvRect.x, uvRect.y), uv1(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
  // Counter-clockwise seen from -z (the side a camera looking along +z sees); drawn two-sided.
  const glm::vec3 p[4] = {{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}};
  const glm::vec2 t[4] = {uv0, {uv0.x, uv1.y}, uv1, {uv1.x, uv0.y}};
  for (int i = 0; i < 4; ++i) quad_->vertices[static_cast<size_t>(i)] = {p[i], {0, 0, -1}, t[i], color};
  quad_->markChanged();
  return quad_;
}

void SpriteRenderer::describeFields(FieldVisitor& v) {
  Renderer::describeFields(v);
  field(v, "sprite", spriteRef_);
  Color c(color.r, color.g, color.b, color.a);
  field(v, "color", c);
  if (v.isReading()) color = c.vec();
  field(v, "pixelsPerUnit", pixelsPerUnit);
}

void SpriteRenderer::onCreated() {
  Renderer::onCreated();
  // A picture set before creation wins over the one named in content.
  if (!texture_ && !spriteRef_.empty()) texture_ = RenderAssets::image(spriteRef_.name);
  // Must precede the hand-over below, which needs a material to write to.
  if (!sharedMaterial()) setSharedMaterial(std::make_shared<Material>("Sprites/Default"));
  if (texture_)
    if (Material* m = material()) m->setTexture("_MainTex", texture_);  // a private copy: assets stay as authored
}

}  // namespace engine
