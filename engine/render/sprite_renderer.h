// SpriteRenderer: a picture standing in the scene: a textured quad on the object's x-y plane,
// centred on the object, drawn by the cameras with the transparent geometry (far to near, both
// faces).
//
// Rules:
// - Its size in the object's local units is the picture's pixel size (of its uv rectangle)
//   divided by `pixelsPerUnit`; without a picture it is 1 x 1 and drawn white.
// - `color` multiplies the picture (its alpha fades the sprite). The quad is made again only when
//   the picture, the uv rectangle, the colour or the size changed, into storage it keeps.
// - Its material is "Sprites/Default" (unlit, alpha-blended, queue 3000) made for it when created,
//   unless content or code gave one; the picture goes into "_MainTex" of the renderer's own copy
//   of it (material()), so a shared material asset stays as authored.
// Content fields: those of Renderer, "sprite" (a picture under content/images), "color",
// "pixelsPerUnit".
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

/// The asset kind of a sprite's picture in content (a file under content/images).
struct SpritePicture {
  static constexpr const char* kAssetKind = "images";
};

class SpriteRenderer : public Renderer {
 public:
  glm::vec4 color{1};
  float pixelsPerUnit = 100;
  glm::vec4 uvRect{0, 0, 1, 1};  ///< u, v, width, height of the picture's part shown

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  /// Sets the picture (and "_MainTex" of the renderer's own material copy).
  void setTexture(std::shared_ptr<Texture> texture);
  /// The quad's size in local units.
  glm::vec2 size() const;
  /// The quad in the object's frame, as drawn now (made again when something it shows changed).
  const std::shared_ptr<Mesh>& quad();
  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  std::shared_ptr<Texture> texture_;
  AssetRef<SpritePicture> spriteRef_;
  std::shared_ptr<Mesh> quad_;
  // What the quad was made from.
  const Texture* builtTexture_ = nullptr;
  glm::vec4 builtUv_{-1}, builtColor_{-1};
  glm::vec2 builtSize_{-1};
};

}  // namespace engine
