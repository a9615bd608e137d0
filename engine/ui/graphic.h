// Graphics: UI elements that draw quads in their rectangle and can be hit by pointers.
//
// A Graphic builds its mesh (quads in its rectangle's local frame) on demand; UiSystem turns the
// quads into screen quads of the renderer's 2-D command list, multiplied by the canvas groups'
// alpha and clipped by the RectMask2D rectangles above it. `raycastTarget` makes it catch pointers
// (even when fully transparent). Image draws a sprite (simple, sliced or filled); RawImage draws a
// texture with a uv rectangle.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/draw2d.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/layout.h"
#include "engine/ui/hit_setting.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

/// Part of a texture with a nine-slice border (pixels: left, bottom, right, top).
struct Sprite {
  static constexpr const char* kAssetKind = "images";
  std::shared_ptr<Texture> texture;
  glm::vec4 uvRect{0, 0, 1, 1};  ///< u, v, width, height
  glm::vec4 border{0};
  /// Size in pixels of the sprite's part of the texture (1 x 1 without texture).
  glm::vec2 pixelSize() const;
  /// A whole texture as a sprite.
  static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture, glm::vec4 border = glm::vec4(0));
};

/// Quads in the rectangle's local frame.
struct UiMesh {
  std::vector<std::array<Vertex2D, 4>> quads;  // counter-clockwise from bottom-left
  void clear() { quads.clear(); }
  void addQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);
  void addQuad(const std::array<Vertex2D, 4>& q) { quads.push_back(q); }
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  HitSetting raycastTarget{this, true};
  /// Multiplies the colour (set by selectable transitions).
  glm::vec4 tint{1};
  /// Optional effect material (null: the plain UI look). The 2-D layer draws the graphic with the
  /// material's "_EffectAmount" (grey level, 0 full colour) and "_BrightnessAmount" (colour
  /// multiplier); other properties are not drawn. "UI/Grayscale" is the shader made for it.
  std::shared_ptr<Material> material;

  RectTransform* rectTransform() const { return gameObject().getComponent<RectTransform>(); }
  /// Fills `mesh` for the current rectangle (the base: one quad of the whole rectangle).
  virtual void populateMesh(UiMesh& mesh);
  /// The texture the mesh samples (null: white).
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
  /// Requests to redraw the vertices or the material (no effect in the base; kept for overrides).
  virtual void setVerticesDirty() {}
  virtual void setMaterialDirty() {}
  /// Hit test in the rectangle (overridable for non-rectangular graphics).
  virtual bool raycast(glm::vec2 localPoint) const;
  glm::vec4 drawColor() const { return color.vec() * tint; }
  /// The 2-D effect its material gives (identity without one; a property the material lacks
  /// keeps its identity value).
  Effect2D drawEffect() const;

  void describeFields(FieldVisitor& v) override;
};

class Image : public Graphic, public LayoutElementSource {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  /// Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  bool fillCenter = true;

  std::shared_ptr<Sprite> sprite() const;
  void setSprite(std::shared_ptr<Sprite> s);
  /// The sprite asset's name ("" when set in code or none).
  std::string_view spriteName() const { return spriteRef_.name; }

  void populateMesh(UiMesh& mesh) override;
  std::shared_ptr<Texture> mainTexture() const override;
  float preferredWidth() const override;
  float preferredHeight() const override;
  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  int layoutPriority() const override { return 0; }
  void describeFields(FieldVisitor& v) override;

 private:
  void simple(UiMesh& mesh, Rect r, const Sprite* s, glm::vec4 c) const;
  void sliced(UiMesh& mesh, Rect r, const Sprite& s, glm::vec4 c) const;
  void filled(UiMesh& mesh, Rect r, const Sprite* s, glm::vec4 c) const;
  AssetRef<Sprite> spriteRef_;
  mutable std::shared_ptr<Sprite> sprite_;
  mutable bool loaded_ = false;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  glm::vec4 uvRect{0, 0, 1, 1};
  void populateMesh(UiMesh& mesh) override;
  std::shared_ptr<Texture> mainTexture() const override { return texture; }
  void describeFields(FieldVisitor& v) override;
};

/// An invisible rectangle that still receives pointers.
class RaycastTarget : public Graphic {
 public:
  void populateMesh(UiMesh& mesh) override { mesh.clear(); }
};

/// A sprite of an image file under the content's images folder (fallback texture when missing); the
/// picture is read once and its texture shared by every sprite made from it.
std::shared_ptr<Sprite> loadSprite(std::string_view name);

}  // namespace engine::ui
