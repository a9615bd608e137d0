// Pointer events: what the event system hands to UI handlers, and how a handler kind is invoked.
//
// A handler kind is an interface (PointerDownHandler, DragHandler, ...). The event system sends
// each event to the nearest object under the pointer that has a handler of that kind (the hit
// object or its nearest ancestor), and to nobody else; handlers that want their ancestors to see
// an event pass it on themselves with `execute` or `executeHierarchy`.
//
// Pointer ids are those of the game's touch tracker: the platform's finger ids, and -1, -2, -3
// for the left, right and middle mouse button when no finger touches the screen.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class Graphic;

struct RaycastResult {
  Handle<GameObject> gameObject;
  Handle<Graphic> graphic;
  int depth = 0;  ///< draw order within its canvas (higher: drawn later, on top)
  bool valid() const { return static_cast<bool>(gameObject); }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = 0;
  InputButton button = InputButton::Left;
  glm::vec2 position{0};  ///< pixels
  glm::vec2 delta{0};     ///< since the last event of this pointer
  glm::vec2 pressPosition{0};
  float clickTime = 0;
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  Handle<GameObject> pointerEnter;
  Handle<GameObject> pointerPress;     ///< the object that took the press (down or click handler)
  Handle<GameObject> rawPointerPress;  ///< the object hit at the press
  Handle<GameObject> pointerDrag;      ///< the object that takes the drag
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Handle<GameObject>> hovered;
  /// The camera of the canvas that was hit (null: overlay).
  Handle<Camera> pressEventCamera;

  /// Marks the event as used (handlers may test it; the event system itself goes on).
  void use() { used_ = true; }
  bool used() const { return used_; }
  void reset() { used_ = false; }
  bool isPointerMoving() const { return delta.x != 0 || delta.y != 0; }

 private:
  bool used_ = false;
};

#define HW_UI_HANDLER(Kind, method)                                 \
  class Kind {                                                      \
   public:                                                          \
    virtual ~Kind() = default;                                      \
    virtual void method(PointerEventData& eventData) = 0;           \
    static void call(Kind& h, PointerEventData& e) { h.method(e); } \
  };

HW_UI_HANDLER(PointerEnterHandler, onPointerEnter)
HW_UI_HANDLER(PointerExitHandler, onPointerExit)
HW_UI_HANDLER(PointerDownHandler, onPointerDown)
HW_UI_HANDLER(PointerUpHandler, onPointerUp)
HW_UI_HANDLER(PointerClickHandler, onPointerClick)
HW_UI_HANDLER(InitializePotentialDragHandler, onInitializePotentialDrag)
HW_UI_HANDLER(BeginDragHandler, onBeginDrag)
HW_UI_HANDLER(DragHandler, onDrag)
HW_UI_HANDLER(EndDragHandler, onEndDrag)
#undef HW_UI_HANDLER

/// True when a live, active-and-enabled component of `go` implements handler kind H.
template <class H>
bool hasHandler(const GameObject& go) {
  for (Component* c : go.components())
    if (dynamic_cast<H*>(c) && c->alive() && c->isActiveAndEnabled()) return true;
  return false;
}

/// Calls every active handler of kind H on `go`, in component order. True when one was called.
template <class H>
bool execute(GameObject* go, PointerEventData& e) {
  if (!go || !go->alive()) return false;
  // The handlers are listed before any is called (a handler may add or remove components); the
  // first few are kept on the stack, so an event allocates nothing.
  constexpr size_t kOnStack = 8;
  std::array<Handle<Component>, kOnStack> first;
  std::vector<Handle<Component>> rest;
  size_t count = 0;
  for (Component* c : go->components())
    if (dynamic_cast<H*>(c) && c->alive() && c->isActiveAndEnabled()) {
      if (count < kOnStack)
        first[count] = Handle<Component>(c);
      else
        rest.emplace_back(c);
      ++count;
    }
  for (size_t i = 0; i < count; ++i)
    if (Component* c = (i < kOnStack ? first[i] : rest[i - kOnStack]).get()) H::call(*dynamic_cast<H*>(c), e);
  return count > 0;
}

/// The nearest object from `go` upward that has a handler of kind H, or null.
template <class H>
GameObject* getEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    if (g->alive() && hasHandler<H>(*g)) return g;
  return nullptr;
}

/// Executes H on the nearest handler from `root` upward; that object, or null.
template <class H>
GameObject* executeHierarchy(GameObject* root, PointerEventData& e) {
  GameObject* g = getEventHandler<H>(root);
  if (g) execute<H>(g, e);
  return g;
}

}  // namespace engine::ui
