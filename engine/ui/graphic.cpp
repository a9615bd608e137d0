/*
 * Turns UI elements into textured quads in their rectangle's local frame and hands out the sprites
 * they sample. A sprite is set in code or named in content; a name is resolved on first use
 * through a cache that is emptied when the image cache moves to a new generation. Building a mesh
 * starts by clearing it, so an element without a RectTransform ends up with no quads. An image
 * then goes to one of three builders: a single quad, nine slices or a partial fill.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/content_paths.h"
#include "engine/core/game_object.h"
#include "engine/render/render_assets.h"
#include "engine/core/kept_cache_refs.h"
#include "engine/core/lookup_counts.h"
#include "engine/ui/sprite_refs.h"

namespace engine::ui {

// uvRect.z and uvRect.w are shares of the texture: a 256 x 128 image with uvRect (0, 0, 0.5, 1)
// gives 128 x 128. The 1 x 1 answer without pixels keeps the divisions by this size in sliced()
// away from zero.
glm::vec2 Sprite::pixelSize() const {
  if (!texture || texture->image.empty()) return {1, 1};
  return {texture->image.width * uvRect.z, texture->image.height * uvRect.w};
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, glm::vec4 border) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->border = border;
  return s;
}

namespace {
// The transparent comparator std::less<> lets find() take a string_view without building a
// std::string for each lookup.
struct LoadedSprites {
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> byName;
  unsigned generation = 0;
};
/// The sprites made so far, by name; they follow the image cache: cleared with it.
LoadedSprites& loadedSprites() {
  static LoadedSprites loaded;
  // Checked on each access, so a sprite of an older image generation is not handed out again.
  // Sprites already held elsewhere live on through their shared_ptr.
  if (loaded.generation != RenderAssets::cacheGeneration()) {
    loaded.byName.clear();
    loaded.generation = RenderAssets::cacheGeneration();
  }
  return loaded;
}
/// The revision a kept sprite reference is checked by: the image cache's generation, never 0
/// (the sprites' map is emptied with each new generation).
uint64_t spriteRevision() { return uint64_t{RenderAssets::cacheGeneration()} + 1; }
}  // namespace

// The sprite is made once per name and shared by every caller (so a page built in play allocates
// nothing for a picture the load read); a loaded sprite is never changed by its users (one with a
// border or part of its own is made with Sprite::fromTexture).
std::shared_ptr<Sprite> loadSprite(std::string_view name) {
  // Counted before the search, so hits and misses both count.
  countLookup(LookupKind::Sprite);
  LoadedSprites& loaded = loadedSprites();
  if (auto it = loaded.byName.find(name); it != loaded.byName.end()) return it->second;
  std::shared_ptr<Sprite> s = Sprite::fromTexture(RenderAssets::image(name));
  loaded.byName.emplace(name, s);
  return s;
}

// Passes spriteRevision as a function, not as a value, so the helper can read the revision when it
// needs it; keepCachedSprite below passes the value of this moment.
std::shared_ptr<Sprite> resolveAsset(const AssetRef<Sprite>& ref) {
  return resolveCachedEntry(ref, loadedSprites().byName, spriteRevision, loadSprite);
}

bool keepCachedSprite(const AssetRefBase& ref) {
  return keepCachedEntry(ref, loadedSprites().byName, spriteRevision(), LookupKind::Sprite);
}

void UiMesh::addQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
  // Corner order is (min, min), (max, min), (max, max), (min, max), which is counter-clockwise
  // with y pointing up.
  quads.push_back(
      {Vertex2D{{min.x, min.y}, {uvMin.x, uvMin.y}, color}, Vertex2D{{max.x, min.y}, {uvMax.x, uvMin.y}, color},
       Vertex2D{{max.x, max.y}, {uvMax.x, uvMax.y}, color}, Vertex2D{{min.x, max.y}, {uvMin.x, uvMax.y}, color}});
}

void Graphic::populateMesh(UiMesh& mesh) {
  mesh.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  mesh.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, drawColor());
}

// The two properties are looked up independently; one that is missing or holds something other
// than a float leaves the default of Effect2D in place.
Effect2D Graphic::drawEffect() const {
  Effect2D e;
  if (!material) return e;
  if (const PropertyValue* v = material->find(properties::EffectAmount); v && std::holds_alternative<float>(*v))
    e.grayscale = std::get<float>(*v);
  if (const PropertyValue* v = material->find(properties::BrightnessAmount); v && std::holds_alternative<float>(*v))
    e.brightness = std::get<float>(*v);
  return e;
}

bool Graphic::raycast(glm::vec2 localPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->rect().contains(localPoint);
}

void Graphic::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "color", color);
  {
    // HitSetting is not a plain bool, so the field works on a copy. Assigning the copy back goes
    // through HitSetting's operator=, which tells the UI system only when the value differs;
    // writing the fields out therefore notifies nobody.
    bool value = raycastTarget;
    field(v, "raycastTarget", value);
    raycastTarget = value;
  }
}

// Image -------------------------------------------------------------------------------------

std::shared_ptr<Sprite> Image::sprite() const {
  if (!loaded_) {
    // Set before the lookup, so an image without a sprite name does not try again on each call. A
    // sprite that is already there wins over the name.
    loaded_ = true;
    if (!sprite_ && !spriteRef_.empty()) sprite_ = loadSprite(spriteRef_.name);
  }
  return sprite_;
}

void Image::setSprite(std::shared_ptr<Sprite> s) {
  sprite_ = std::move(s);
  // The name must go too, or spriteName() and the written fields would still report the asset that
  // the new sprite replaced. Passing null leaves the image without a sprite.
  spriteRef_.name.clear();
  loaded_ = true;
}

std::shared_ptr<Texture> Image::mainTexture() const {
  auto s = sprite();
  return s ? s->texture : nullptr;
}

float Image::preferredWidth() const {
  auto s = sprite();
  return s ? s->pixelSize().x : 0;
}
float Image::preferredHeight() const {
  auto s = sprite();
  return s ? s->pixelSize().y : 0;
}

void Image::populateMesh(UiMesh& mesh) {
  mesh.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  auto s = sprite();
  glm::vec4 c = drawColor();
  // Slicing needs a sprite with a border; a Sliced image that lacks either is drawn as one
  // stretched quad.
  if (type == Type::Sliced && s && s->border != glm::vec4(0))
    sliced(mesh, r, *s, c);
  else if (type == Type::Filled)
    filled(mesh, r, s.get(), c);
  else
    simple(mesh, r, s.get(), c);
}

void Image::simple(UiMesh& mesh, Rect r, const Sprite* s, glm::vec4 c) const {
  glm::vec4 uv = s ? s->uvRect : glm::vec4(0, 0, 1, 1);
  if (preserveAspect && s) {
    glm::vec2 ps = s->pixelSize();
    float spriteAspect = ps.x / std::max(ps.y, 1e-6f);
    float rectAspect = r.width / std::max(r.height, 1e-6f);
    RectTransform* rt = rectTransform();
    glm::vec2 pivot = rt ? rt->pivot() : glm::vec2(0.5f);
    // A sprite wider in shape than the rectangle keeps the full width and loses height, otherwise
    // the reverse. For a 200 x 100 sprite in a 100 x 100 rectangle the aspects are 2 and 1, so h
    // is 50, and a pivot.y of 0.5 moves the quad up by 25. The pivot decides which side the free
    // space goes to.
    if (spriteAspect > rectAspect) {
      float h = r.width / spriteAspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * spriteAspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  mesh.addQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w}, c);
}

void Image::sliced(UiMesh& mesh, Rect r, const Sprite& s, glm::vec4 c) const {
  glm::vec2 ps = s.pixelSize();
  glm::vec4 b = s.border;  // left, bottom, right, top in pixels
  // Shrink the borders when the rectangle is smaller than both borders together.
  float sx = (b.x + b.z) > r.width && (b.x + b.z) > 0 ? r.width / (b.x + b.z) : 1.0f;
  float sy = (b.y + b.w) > r.height && (b.y + b.w) > 0 ? r.height / (b.y + b.w) : 1.0f;
  // The four cut positions per axis. With 10 pixel borders left and right and a width of 15, sx is
  // 0.75 and the cuts are 0, 7.5, 7.5 and 15, so the middle column vanishes.
  float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
  float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
  glm::vec4 uv = s.uvRect;
  // The uv cuts use the unshrunk border, so a squeezed corner still shows its whole picture. A
  // border of 16 on a 64 pixel sprite cuts at 0, 0.25, 0.75 and 1.
  float us[4] = {uv.x, uv.x + uv.z * b.x / ps.x, uv.x + uv.z * (1 - b.z / ps.x), uv.x + uv.z};
  float vs[4] = {uv.y, uv.y + uv.w * b.y / ps.y, uv.y + uv.w * (1 - b.w / ps.y), uv.y + uv.w};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Drops columns and rows without extent, such as those of a zero border.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      mesh.addQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
    }
}

void Image::filled(UiMesh& mesh, Rect r, const Sprite* s, glm::vec4 c) const {
  float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  glm::vec4 uv = s ? s->uvRect : glm::vec4(0, 0, 1, 1);
  glm::vec2 p0 = r.min(), p1 = r.max();
  glm::vec2 u0{uv.x, uv.y}, u1{uv.x + uv.z, uv.y + uv.w};
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    int a = fillMethod == FillMethod::Horizontal ? 0 : 1;
    // Position and uv are cut by the same share, so the picture is uncovered, not squeezed. With x
    // from 0 to 200, an amount of 0.25 and origin 1, the quad runs from 150 to 200 and u from 0.75
    // to 1. An origin other than 1 grows from the left or bottom.
    if (fillOrigin == 1) {
      p0[a] = p1[a] - (p1[a] - p0[a]) * amount;
      u0[a] = u1[a] - (u1[a] - u0[a]) * amount;
    } else {
      p1[a] = p0[a] + (p1[a] - p0[a]) * amount;
      u1[a] = u0[a] + (u1[a] - u0[a]) * amount;
    }
    mesh.addQuad(p0, p1, u0, u1, c);
    return;
  }
  // Radial fills: a fan from the centre (Radial360), an edge midpoint (Radial180) or a corner
  // (Radial90), swept from the origin side; each step is one (possibly degenerate) quad.
  glm::vec2 centre;
  float start, sweep;
  const float pi = 3.14159265f;
  // The mask keeps the table index within 0 to 3 whatever the content holds; 5 becomes 1.
  int o = fillOrigin & 3;
  if (fillMethod == FillMethod::Radial360) {
    centre = r.center();
    sweep = 2 * pi;
    const float starts[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
    start = starts[o];
  } else if (fillMethod == FillMethod::Radial180) {
    // The order here is bottom, left, top, right. Going clockwise from the start angle, the half
    // turn passes through the rectangle: from the bottom midpoint it leaves at pi (left), crosses
    // pi/2 (up) and ends at 0 (right).
    const glm::vec2 mids[4] = {
        {r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.y + r.height}, {r.x + r.width, r.center().y}};
    const float starts[4] = {pi, pi / 2, 0, -pi / 2};
    centre = mids[o];
    start = starts[o];
    sweep = pi;
  } else {
    const glm::vec2 corners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    const float starts[4] = {pi / 2, 0, -pi / 2, pi};
    centre = corners[o];
    start = starts[o];
    sweep = pi / 2;
  }
  float dir = fillClockwise ? -1.0f : 1.0f;
  // Follows a ray from the centre to the nearest side it meets. Direction parts close to zero are
  // skipped, since dividing by them would give huge or undefined distances.
  auto edgePoint = [&](float ang) {
    glm::vec2 d{std::cos(ang), std::sin(ang)};
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - centre.y) / d.y);
    if (t > 1e29f) t = 0;
    return centre + d * t;
  };
  auto uvOf = [&](glm::vec2 p) {
    glm::vec2 f = (p - r.min()) / glm::max(r.size(), glm::vec2(1e-6f));
    return u0 + (u1 - u0) * f;
  };
  const int steps = 32;
  float total = sweep * amount;
  // The step count shrinks with the amount so that the angle per step stays about the same: 0.3
  // gives ceil(9.6) = 10 steps, a full fill 32.
  int n = std::max(1, static_cast<int>(std::ceil(steps * amount)));
  for (int i = 0; i < n; ++i) {
    float a0 = start + dir * total * static_cast<float>(i) / n;
    float a1 = start + dir * total * static_cast<float>(i + 1) / n;
    glm::vec2 e0 = edgePoint(a0), e1 = edgePoint(a1);
    // The extra point at the middle angle makes the outer side follow the rectangle's edge more
    // closely than a straight line from e0 to e1.
    glm::vec2 m = edgePoint((a0 + a1) * 0.5f);
    std::array<Vertex2D, 4> q{Vertex2D{centre, uvOf(centre), c}, Vertex2D{e0, uvOf(e0), c}, Vertex2D{m, uvOf(m), c},
                              Vertex2D{e1, uvOf(e1), c}};
    // The swap gives both fill directions the same winding.
    if (!fillClockwise) std::swap(q[1], q[3]);
    mesh.addQuad(q);
  }
}

void Image::describeFields(FieldVisitor& v) {
  Graphic::describeFields(v);
  field(v, "sprite", spriteRef_);
  // Not "type": in content that key names the component, so an image's draw type could never be read.
  field(v, "imageType", type);
  field(v, "fillMethod", fillMethod);
  field(v, "fillOrigin", fillOrigin);
  field(v, "fillAmount", fillAmount);
  field(v, "fillClockwise", fillClockwise);
  field(v, "preserveAspect", preserveAspect);
  field(v, "fillCenter", fillCenter);
  if (v.isReading()) loaded_ = false;
}

void RawImage::populateMesh(UiMesh& mesh) {
  mesh.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  // uvRect holds an offset and a size, so (0.5, 0, 0.5, 1) samples u from 0.5 to 1, the right
  // half.
  mesh.addQuad(r.min(), r.max(), {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w}, drawColor());
}

void RawImage::describeFields(FieldVisitor& v) {
  Graphic::describeFields(v);
  field(v, "uvRect", uvRect);
}

}  // namespace engine::ui
