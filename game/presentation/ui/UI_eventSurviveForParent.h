// Pointer-event routing: an element that catches pointer events and passes them on to its
// ancestors (UI_eventSurviveForParent), click-away panels, a button that reports to installed
// callbacks, a scroll view that hands cross-axis drags to the views around it, and an invisible
// rectangle that still receives touches.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class UI_eventSurviveForParent : public engine::Component,
                                 public engine::ui::PointerDownHandler,
                                 public engine::ui::PointerUpHandler,
                                 public engine::ui::BeginDragHandler,
                                 public engine::ui::DragHandler,
                                 public engine::ui::EndDragHandler {
 public:
  bool _propagate_Drag = true;
  bool _propagate_BeginDrag = true;
  bool _propagate_EndDrag = true;
  bool _propagate_PointerDown = true;
  bool _propagate_PointerUp = true;
  /// Kept as authored; the walk does not consult it.
  std::vector<engine::Handle<engine::GameObject>> _whitelisted_gos;
  std::vector<engine::Handle<engine::Component>> _blacklisted_Components_IN_PARENTS;

  bool isBlockingAll() const;
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onPointerUp(engine::ui::PointerEventData& e) override;
  void onBeginDrag(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  void onEndDrag(engine::ui::PointerEventData& e) override;

  /// The forwarding walk for handler kind T: from the parent up, the first ancestor with at least
  /// one non-blacklisted handler of kind T gets the event (all its handlers of that kind).
  template <class T>
  void Handle_onSomeParent(engine::ui::PointerEventData& e);

  void describeFields(engine::FieldVisitor& v) override;

 private:
  bool blacklisted(const engine::Component* c) const;
};

template <class T>
void UI_eventSurviveForParent::Handle_onSomeParent(engine::ui::PointerEventData& e) {
  for (engine::GameObject* p = gameObject().parent(); p; p = p->parent()) {
    std::vector<engine::Handle<engine::Component>> targets;
    for (engine::Component* c : p->components())
      if (dynamic_cast<T*>(c) && c->alive() && !blacklisted(c)) targets.emplace_back(c);  // enabled or not
    for (auto& h : targets)
      if (engine::Component* c = h.get()) T::call(*dynamic_cast<T*>(c), e);
    if (!targets.empty()) return;
  }
}

/// Calls its callbacks once when pressed, then hides.
class Clickaway_panel_OnPtrDown : public engine::Component, public engine::ui::PointerDownHandler {
 public:
  ZeroArgFunctionPointer _onClickedDelegate;
  void Enable_and_RegisterSingleCallback(const ZeroArgFunctionPointer::DelegateType& yourFunction_toBeCalled);
  void onPointerDown(engine::ui::PointerEventData& e) override;

 private:
  std::vector<ZeroArgFunctionPointer::DelegateType> order_;  // the callbacks in call order
};

/// Calls its callbacks once when released, then hides.
class Clickaway_panel_OnPtrUp : public engine::Component,
                                public engine::ui::PointerDownHandler,
                                public engine::ui::PointerUpHandler {
 public:
  ZeroArgFunctionPointer _onClickedDelegate;
  void Register_for_SingleCallback_andAutoRemove(const ZeroArgFunctionPointer::DelegateType& yourFunction_toBeCalled);
  void onPointerDown(engine::ui::PointerEventData&) override {}  // takes the press so the release comes here
  void onPointerUp(engine::ui::PointerEventData& e) override;

 private:
  std::vector<ZeroArgFunctionPointer::DelegateType> order_;  // the callbacks in call order
};

class RemoteUIButton : public engine::Component,
                       public engine::ui::PointerDownHandler,
                       public engine::ui::PointerUpHandler {
 public:
  engine::Handle<engine::ui::Image> _toAlter_whenButtonInteracted;
  /// Sprites by name under the content's images (loaded on first use).
  engine::AssetRef<engine::ui::Sprite> _onPressedSprite;
  engine::AssetRef<engine::ui::Sprite> _onUnpressedSprite;
  /// The one-argument callbacks get the button's own scene object (the callback type carries an
  /// engine object; the pointer data itself lives only for the call).
  OneArgFunctionPointer _onPointerUp_delegate;
  ZeroArgFunctionPointer _onPointerHeld_delegate;
  OneArgFunctionPointer _OnPointerDown_delegate;
  bool isPressed = false;

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onPointerUp(engine::ui::PointerEventData& e) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  std::shared_ptr<engine::ui::Sprite> pressed_, unpressed_;  // the two sprites, loaded
};

class ScrollRectEx : public engine::ui::ScrollRect {
 public:
  std::vector<engine::Handle<engine::GameObject>> _searchOnlyTheseParents;
  bool routeToParent = false;

  void onInitializePotentialDrag(engine::ui::PointerEventData& e) override;
  void onBeginDrag(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  void onEndDrag(engine::ui::PointerEventData& e) override;

  /// Passes the event to the ScrollRectEx handlers of the listed objects, or of every ancestor.
  template <class T>
  void propagate(engine::ui::PointerEventData& e);

  void describeFields(engine::FieldVisitor& v) override;
};

class NonDrawingGraphic : public engine::ui::Graphic {
 public:
  void setVerticesDirty() override {}
  void setMaterialDirty() override {}
  void populateMesh(engine::ui::UiMesh& mesh) override { mesh.clear(); }
};

}  // namespace hw
