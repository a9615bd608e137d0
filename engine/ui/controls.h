// Controls: button, toggle (with groups), slider and scroll view over the pointer events.
//
// Value-changed events of toggles and sliders are raised also when the value is set by code
// (setIsOn / setValue); the `...WithoutNotify` setters change the value silently. A control whose
// `interactable` flag or enclosing canvas groups say otherwise ignores pointers. Scroll views move
// in unscaled time, so they work while the game is paused; their drag handlers are virtual so
// that derived views can route drags elsewhere.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Tints for the states of a Selectable. The chosen one replaces the target graphic's tint
// outright, so the defaults show a disabled control in the pressed grey at half alpha.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  void describeFields(FieldVisitor& v);
};

// Shared base of the controls that react to hover and press. It keeps the two flags and turns
// them, with interactability, into a tint; derived controls add their own clicks or drags on top.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
 public:
  bool interactable = true;
  ColorBlock colors;
  // May be empty: the state is still tracked and no tint is written.
  Handle<Graphic> targetGraphic;

  /// Interactable and allowed by the canvas groups above it.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  bool isHighlighted() const { return hovered_; }

  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;
  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void describeFields(FieldVisitor& v) override;

 protected:
  void onEnable() override { applyTransition(); }
  void applyTransition();

 private:
  // Set by an accepted left press and cleared by any release.
  bool pressed_ = false;
  bool hovered_ = false;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  Multicast<void()> onClick;
  void onPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

// An on/off control. Clicks, setters and the group all switch it through set, which keeps the
// group's rule, the graphic and the event in step.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  // Shown and hidden through its tint's alpha, so it should differ from targetGraphic, whose whole
  // tint applyTransition overwrites.
  Handle<Graphic> graphic;  ///< shown while on
  Multicast<void(bool)> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool v);
  void setIsOnWithoutNotify(bool v);
  ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* g);

  void onPointerClick(PointerEventData& e) override;
  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  // Lets the group call set directly, with its choice of notify.
  friend class ToggleGroup;
  void set(bool v, bool notify);
  void showGraphic();
  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

// Keeps its toggles mutually exclusive: when one goes on, the group turns the others off. Toggles
// join and leave by themselves, in onCreated, setGroup and onDestroyed.
class ToggleGroup : public Component {
 public:
  // While false, an active toggle refuses to go off unless another in the group is on. The group
  // raises it for a moment during its own bulk changes.
  bool allowSwitchOff = false;
  // The live list, not a copy. Handles can be empty, and a listener that regroups toggles changes
  // it, so copy it before switching toggles in a loop.
  const std::vector<Handle<Toggle>>& toggles() const { return toggles_; }
  bool anyTogglesOn() const;
  void setAllTogglesOff(bool notify = true);
  void describeFields(FieldVisitor& v) override;

 private:
  friend class Toggle;
  void registerToggle(Toggle* t);
  void unregisterToggle(Toggle* t);
  void notifyToggleOn(Toggle* t, bool notify);
  std::vector<Handle<Toggle>> toggles_;
};

// Maps a value between two limits to anchors of the fill and handle, and a pointer position back
// to a value. Both rectangles are optional.
class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  Multicast<void(float)> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  void setWholeNumbers(bool v);
  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float v);

  void onPointerDown(PointerEventData& e) override;
  // Asks for the drag to start without the usual threshold, so the handle follows small movements
  // too.
  void onInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void onDrag(PointerEventData& e) override;
  void describeFields(FieldVisitor& v) override;

 protected:
  // Clamps the starting value and places the visuals without raising the event.
  void onCreated() override { set(value_, false); }

 private:
  float clampValue(float v) const;
  void set(float v, bool notify);
  void updateVisuals();
  void updateDrag(PointerEventData& e);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

// Moves the content rectangle behind a view. Drag handlers set its position directly, and between
// drags onLateUpdate moves it by velocity_ or pulls it back to the edge.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  Handle<RectTransform> content;
  Handle<RectTransform> viewport;  ///< none: its own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  // The smoothing time of the pull back to the edge; larger values return more slowly.
  float elasticity = 0.1f;
  bool inertia = true;
  // The share of velocity left after one second, so 1 never slows down and 0 stops at once.
  float decelerationRate = 0.135f;
  // Raised from onLateUpdate with the normalized position, so a change made by code is reported
  // there and not inside the setter.
  Multicast<void(glm::vec2)> onValueChanged;

  glm::vec2 velocity() const { return velocity_; }
  // In content units per second, used once no drag is active. With inertia off the next
  // onLateUpdate clears it, except on an axis springing back.
  void setVelocity(glm::vec2 v) { velocity_ = v; }
  /// 0..1 per axis: (0, 0) is left and bottom, (1, 1) right and top.
  glm::vec2 normalizedPosition();
  void setNormalizedPosition(glm::vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float v);
  void setVerticalNormalizedPosition(float v);
  void stopMovement() { velocity_ = {0, 0}; }
  bool isDragging() const { return dragging_; }

  void onInitializePotentialDrag(PointerEventData& e) override;
  void onBeginDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onEndDrag(PointerEventData& e) override;
  void describeFields(FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return kLateUpdateCall; }
  void onLateUpdate() override;

 private:
  RectTransform* viewRect() const;
  Rect contentBoundsInView() const;
  glm::vec2 calculateOffset(glm::vec2 delta) const;
  void setContentAnchoredPosition(glm::vec2 p);
  static float rubberDelta(float overStretching, float viewSize);
  glm::vec2 velocity_{0};
  // The pointer in the view's local frame and the content's position, both taken when the drag
  // began.
  glm::vec2 pointerStartLocal_{0};
  glm::vec2 contentStartPosition_{0};
  glm::vec2 prevPosition_{0};
  bool dragging_ = false;
  // False until onLateUpdate has recorded a first position to compare with.
  bool hasPrev_ = false;
};

}  // namespace engine::ui
