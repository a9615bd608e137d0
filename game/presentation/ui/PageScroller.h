// PageScroller: a swipe pager. It sits on the viewport rectangle and moves a content rectangle
// whose children are the pages; the release decides the current page and the content glides (in
// unscaled time) until the current page's pivot lies on the viewport's pivot. Nested pagers pass
// presses and drags on to the pagers on their ancestors. The one-shot touch-end subscription is
// bound to the scroller, so it is skipped once the scroller is destroyed.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/touch/TouchInfo.h"

namespace hw {

enum class PageScrollerOrientation { Horizontal = 0, Vertical = 1 };

class PageScroller : public engine::Component, public engine::ui::PointerDownHandler, public engine::ui::DragHandler {
 public:
  using RectT = engine::ui::RectTransform;

  PageScrollerOrientation _orientation = PageScrollerOrientation::Horizontal;
  engine::Handle<RectT> _contentObject;
  float _screenPcnt_scrollThresh = 0.05f;
  float _lerpDuration = 2;
  engine::Handle<RectT> _defaultPage;
  std::vector<engine::Handle<engine::GameObject>> _searchOnlyTheseParents;
  engine::Multicast<void(RectT* prevPage, RectT* newPage)> _onNew_currPageAccquired;
  engine::Multicast<void(RectT* page)> _onDestinationPageReached;
  PermissionsMultiLock _lock;

  RectT* currPage() const { return _currPage.get(); }
  int currPage_ix() const;
  bool isForcedGoingToPage() const { return _isForcedGoingToPage; }
  bool isDragging() const { return _isDragging; }
  bool reachedDestination() const { return _reachedDestination; }

  void Force_GoToPage(RectT* page);
  void instant_ReStart(RectT* page_to_focus, RectT* new_default_page);
  void UpdateInEditorSceneView();

  template <class T>
  void propagate(engine::ui::PointerEventData& e);

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  virtual void OnTouchHelper_TouchEnded_Somewhere(const TouchInfoRef& touch);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kLateUpdateCall; }
  void onCreated() final;
  void onDestroyed() final;
  void onLateUpdate() override;
  /// The creation step (derived scrollers extend it).
  virtual void CreationStep();
  virtual void OnUpdate();
  virtual void OnDestroy_callback() {}

  void InitComponentReferences();
  void DelayedStart_ifNeeded();
  void LerpToCurrPage_ifNeeded();
  void CompleteLerp();
  void ApplyDrag(glm::vec2 prevScreen, glm::vec2 currScreen);
  void Seek_CurrPage_ifOutside();
  bool isScrolledEnough(glm::vec2 viewportPivotScreen, glm::vec2 pagePivotScreen) const;
  glm::vec3 destinationPos_viaCurrPage() const;
  /// The base drag handling (derived handlers call it).
  void baseDrag(engine::ui::PointerEventData& e);
  /// The base release handling.
  void baseRelease();

  bool _reachedDestination = false;
  bool _isForcedGoingToPage = false;
  engine::Handle<RectT> _rectTransform;
  float _lerpElapsedAmount = 0;
  engine::Handle<RectT> _currPage;
  bool _isDragging = false;
  bool _changedPage_whileDragging = false;
  engine::Handle<engine::Camera> _canvasCamera;
  bool _delayedStart_ran = false;
  double unscaledTime_ofLastDrag = -1;

 private:
  Callback0 updateCallback() { return Callback0(this, &PageScroller::OnUpdate_thunk); }
  void OnUpdate_thunk() { OnUpdate(); }
};

}  // namespace hw
