// Canvas: the root of a UI tree, drawn over the screen (overlay) or placed in front of a camera
// (camera space). A CanvasScaler on the same object sets the canvas's scale from a reference
// resolution. CanvasGroup fades and blocks a subtree; RectMask2D clips a subtree to its rectangle.
//
// Screen points are pixels, x right and y up from the bottom-left (like input positions). The
// conversions below take the camera of the canvas; a null camera means overlay (world units are
// pixels). Canvases are placed by UiSystem::refreshCanvases once per frame, before events.
#pragma once

#include <string_view>

#include "engine/animation/property_targets.h"

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/hit_setting.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera;  ///< camera space: the camera it is placed in front of
  float planeDistance = 100;   ///< camera space: distance from the camera
  int sortingOrder = 0;        ///< higher draws later and receives pointers first
  float scaleFactor = 1;       ///< set by the scaler (or by hand without one)

  /// The camera the canvas renders through, or null for overlay (or a missing camera).
  Camera* eventCamera() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  /// The nearest canvas on `go` or its ancestors.
  static Canvas* nearestOf(const GameObject& go);

  /// Places the canvas for a screen of `screen` pixels (root canvases only).
  void place(glm::vec2 screen);

  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onEnable() override;   // joins the UiSystem's canvases
  void onDisable() override;  // leaves them
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0;  ///< 0: match width, 1: match height (log-blended in between)
  float scaleFactor = 1;         ///< constant pixel size

  /// The scale for a screen of `screen` pixels.
  float scaleFor(glm::vec2 screen) const;
  void describeFields(FieldVisitor& v) override;
};

/// Its "alpha" can be driven by property clips.
class CanvasGroup : public Component, public animation::PropertyTarget {
 public:
  float alpha = 1;
  bool interactable = true;
  HitSetting blocksRaycasts{this, true};
  HitSetting ignoreParentGroups{this, false};
  void describeFields(FieldVisitor& v) override;
  int animatedPropertySlot(std::string_view property) override {
    return property == "alpha" ? 0 : animation::kNoAnimatedSlot;
  }
  void setAnimatedPropertySlot(int /*slot*/, float value) override { alpha = value; }
  bool setAnimatedProperty(std::string_view property, float value) override {
    if (property != "alpha") return false;
    alpha = value;
    return true;
  }

 protected:
  // A group that hides its subtree from pointers, or ends its parents' say, changes hits when it
  // comes or goes (UiSystem::hitSettingChanged).
  void onEnable() override;
  void onDisable() override;
};

/// Clips drawing and pointer hits of its subtree to its own rectangle (axis-aligned on screen).
class RectMask2D : public Component {
 public:
  void describeFields(FieldVisitor& v) override;
};

/// Alpha of the canvas groups over `go` (1 without any); enabled groups only.
float groupAlpha(const GameObject& go);
/// False when an enabled canvas group over `go` has blocksRaycasts off.
bool groupsBlockRaycasts(const GameObject& go);
bool groupsInteractable(const GameObject& go);

/// The screen point of a world point (overlay: x and y of the point).
glm::vec2 worldToScreenPoint(const Camera* cam, glm::vec3 world);
/// The world point under `screen` on the rectangle's plane; none when the ray misses the plane.
std::optional<glm::vec3> screenPointToWorldPointInRectangle(const RectTransform& rt, glm::vec2 screen,
                                                            const Camera* cam);
/// The point under `screen` in the rectangle's local frame; none when the ray misses the plane.
std::optional<glm::vec2> screenPointToLocalPointInRectangle(const RectTransform& rt, glm::vec2 screen,
                                                            const Camera* cam);
bool rectangleContainsScreenPoint(const RectTransform& rt, glm::vec2 screen, const Camera* cam);
/// The rectangle's screen-space bounding box (x, y, width, height in pixels).
Rect screenRectOf(const RectTransform& rt, const Camera* cam);

}  // namespace engine::ui
