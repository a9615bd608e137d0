/*
 * Places canvases on the screen or in front of a camera, combines the settings of nested groups,
 * and converts between screen points and rectangles. Canvas::place() takes a scale from the scaler
 * if there is one, sizes the rectangle in canvas units and then sets the transform. The group
 * queries share one upward walk, forGroups(), and differ only in what they gather. The conversion
 * helpers accept a null camera, meaning that world x and y are already screen pixels, which is the
 * layout place() gives a canvas without a camera.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// The outermost canvas decides, so a nested canvas's own mode and camera are ignored. Null also
// comes back when the root is in camera mode but has no camera.
Camera* Canvas::eventCamera() const {
  const Canvas* root = this;
  // The walk does not stop at the first match: each higher canvas replaces the last, leaving the
  // topmost.
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>()) root = c;
  if (root->renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
  return root->worldCamera.get();
}

bool Canvas::isRootCanvas() const {
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (p->getComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>()) root = c;
  return root;
}

Canvas* Canvas::nearestOf(const GameObject& go) { return go.getComponentInParent<Canvas>(); }

void Canvas::place(glm::vec2 screen) {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt) rt = gameObject().addComponent<RectTransform>();
  // The scaler's result overwrites scaleFactor on each call; without a scaler the stored value is
  // used.
  if (auto* scaler = gameObject().getComponent<CanvasScaler>()) scaleFactor = scaler->scaleFor(screen);
  float s = std::max(scaleFactor, 1e-4f);
  // Size times scale gives back the screen: 1920 x 1080 at scale 1.5 makes a canvas of 1280 x 720
  // units.
  glm::vec2 size = screen / s;
  if (rt->anchorMin() != glm::vec2(0) || rt->anchorMax() != glm::vec2(0)) rt->setAnchors({0, 0}, {0, 0});
  // The positions set below are midpoints, so the pivot has to be at the centre.
  if (rt->pivot() != glm::vec2(0.5f)) rt->setPivot({0.5f, 0.5f});
  if (rt->sizeDelta() != size) rt->setSizeDelta(size);
  Transform& t = transform();
  // Camera mode without a camera falls back to the pixel layout below.
  Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
  if (!cam) {
    // Only what differs is set: any set marks the whole canvas tree's world matrices for
    // recomputing, and a canvas is placed several times a frame at an unchanged screen size.
    const glm::vec3 at{screen.x * 0.5f, screen.y * 0.5f, 0};
    const glm::quat upright(1, 0, 0, 0);
    const glm::vec3 scale{s, s, s};
    // Under a parent the local values say nothing direct about the world pose, so position and
    // rotation are then set each time.
    const bool free = t.parent() == nullptr;  // the local values are the world values
    if (!free || !sameBits(t.localPosition(), at)) t.setPosition(at);
    if (!free || !sameBits(t.localRotation(), upright)) t.setRotation(upright);
    if (!sameBits(t.localScale(), scale)) t.setLocalScale(scale);
    return;
  }
  // In front of the camera, facing it, scaled so the canvas fills the camera's viewport.
  const Transform& ct = cam->transform();
  glm::vec4 px = cam->pixelRect();
  // The visible height in world units, for a perspective camera measured at planeDistance: a 60
  // degree view at distance 100 sees about 115.5 units.
  float worldHeight = cam->orthographic ? cam->orthographicSize * 2
                                        : 2 * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  float unitsPerPixel = worldHeight / std::max(px.w, 1.0f);
  glm::vec2 centre{px.x + px.z * 0.5f, px.y + px.w * 0.5f};
  glm::vec3 mid = cam->screenToWorldPoint({centre.x, centre.y, planeDistance});
  t.setPosition(mid);
  t.setRotation(ct.rotation());
  // One canvas unit covers s pixels. With 10 world units over 1000 pixels and s = 2, k is 0.02.
  float k = unitsPerPixel * s;
  t.setLocalScale({k, k, k});
  // Re-centre on the whole screen when the viewport is not the screen (rare): keep the pivot at the middle.
}

void Canvas::onCreated() {
  if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

// Registration needs the UI system to exist at this moment; without it the canvas is not added
// here.
void Canvas::onEnable() {
  if (auto* ui = world().service<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
  if (auto* ui = world().service<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "renderMode", renderMode);
  field(v, "worldCamera", worldCamera);
  field(v, "planeDistance", planeDistance);
  field(v, "sortingOrder", sortingOrder);
}

// Blends the width and height ratios as logarithms, so doubling and halving weigh the same. With
// twice the reference width, equal height and a match of 0.5, the result is 2^0.5, about 1.41; a
// plain average would give 1.5.
float CanvasScaler::scaleFor(glm::vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  // The floors of 1 here and below keep the division and the logarithm finite for zero sizes.
  glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1));
  float lw = std::log2(std::max(screen.x, 1.0f) / ref.x);
  float lh = std::log2(std::max(screen.y, 1.0f) / ref.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::pow(2.0f, lw + (lh - lw) * m);
}

void CanvasScaler::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "uiScaleMode", uiScaleMode);
  field(v, "referenceResolution", referenceResolution);
  field(v, "matchWidthOrHeight", matchWidthOrHeight);
  field(v, "scaleFactor", scaleFactor);
}

void CanvasGroup::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "alpha", alpha);
  field(v, "interactable", interactable);
  {
    // The visitor gets a local bool, and the result is written back through the member's own
    // assignment, even if the visitor changed nothing.
    bool value = blocksRaycasts;
    field(v, "blocksRaycasts", value);
    blocksRaycasts = value;
  }
  {
    bool value = ignoreParentGroups;
    field(v, "ignoreParentGroups", value);
    ignoreParentGroups = value;
  }
}

void CanvasGroup::onEnable() {
  // A group that blocks raycasts and does not ignore its parents leaves the result of
  // groupsBlockRaycasts() as it was, so switching it on or off needs no report.
  if (!blocksRaycasts || ignoreParentGroups) UiSystem::hitSettingChanged(*this);
}

void CanvasGroup::onDisable() {
  if (!blocksRaycasts || ignoreParentGroups) UiSystem::hitSettingChanged(*this);
}

void RectMask2D::describeFields(FieldVisitor& v) { Component::describeFields(v); }

namespace {
template <class F>
void forGroups(const GameObject& go, F&& f) {
  // Starts at the object itself, so its own groups count before those of its ancestors.
  for (const GameObject* g = &go; g; g = g->parent()) {
    for (Component* c : g->components()) {
      auto* grp = GameObject::match<CanvasGroup>(c);
      // A disabled group is passed over entirely, including its ignoreParentGroups setting.
      if (!grp || !grp->alive() || !grp->enabled()) continue;
      if (!f(*grp)) return;
      // Tested after the callback, so the group that cuts off its parents still contributes its
      // own setting.
      if (grp->ignoreParentGroups) return;
    }
  }
}
}  // namespace

// Nested alphas multiply: 0.5 inside 0.5 gives 0.25. With no group the result is 1.
float groupAlpha(const GameObject& go) {
  float a = 1;
  forGroups(go, [&](CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool groupsBlockRaycasts(const GameObject& go) {
  bool b = true;
  forGroups(go, [&](CanvasGroup& g) {
    if (!g.blocksRaycasts) b = false;
    // Returning false ends the walk, since one non-blocking group settles the answer.
    return b;
  });
  return b;
}

bool groupsInteractable(const GameObject& go) {
  bool b = true;
  forGroups(go, [&](CanvasGroup& g) {
    if (!g.interactable) b = false;
    return b;
  });
  return b;
}

glm::vec2 worldToScreenPoint(const Camera* cam, glm::vec3 world) {
  if (!cam) return {world.x, world.y};
  glm::vec3 s = cam->worldToScreenPoint(world);
  return {s.x, s.y};
}

// Intersects the ray through the screen point with the rectangle's infinite plane; the result may
// lie outside the rectangle's edges.
std::optional<glm::vec3> screenPointToWorldPointInRectangle(const RectTransform& rt, glm::vec2 screen,
                                                            const Camera* cam) {
  const Transform& t = rt.transform();
  glm::vec3 origin, dir;
  if (!cam) {
    // Without a camera the ray runs straight along z. A negative distance is accepted in that
    // case, so the starting depth does not limit which planes can be hit.
    origin = {screen.x, screen.y, -1e4f};
    dir = {0, 0, 1};
  } else {
    Ray r = cam->screenPointToRay(screen);
    origin = r.origin;
    dir = r.direction;
  }
  glm::vec3 n = t.rotation() * glm::vec3(0, 0, 1);
  float denom = glm::dot(n, dir);
  // The plane is seen edge-on, so there is no single hit and the division below would blow up.
  if (std::abs(denom) < 1e-8f) return std::nullopt;
  float d = glm::dot(t.position() - origin, n) / denom;
  // The plane is hit behind the ray's origin, so the camera cannot see that point.
  if (cam && d < 0) return std::nullopt;
  return origin + dir * d;
}

std::optional<glm::vec2> screenPointToLocalPointInRectangle(const RectTransform& rt, glm::vec2 screen,
                                                            const Camera* cam) {
  auto w = screenPointToWorldPointInRectangle(rt, screen, cam);
  if (!w) return std::nullopt;
  glm::vec3 l = rt.transform().inverseTransformPoint(*w);
  return glm::vec2(l.x, l.y);
}

// A point that misses the plane counts as outside.
bool rectangleContainsScreenPoint(const RectTransform& rt, glm::vec2 screen, const Camera* cam) {
  auto l = screenPointToLocalPointInRectangle(rt, screen, cam);
  return l && rt.rect().contains(*l);
}

// The upright box around the projected corners; for a rotated rectangle it is larger than the
// shape itself.
Rect screenRectOf(const RectTransform& rt, const Camera* cam) {
  auto corners = rt.worldCorners();
  // Inverted limits, so the first corner replaces both.
  glm::vec2 lo{1e30f}, hi{-1e30f};
  for (auto& c : corners) {
    glm::vec2 s = worldToScreenPoint(cam, c);
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine::ui
