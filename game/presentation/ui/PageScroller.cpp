/*
 * Moves a content rectangle so that one of its pages settles on the viewport. A press starts a
 * drag, drags shift the content and may change the current page, and the release picks the final
 * page. The late update then glides towards a destination recomputed from the current page.
 * _isDragging holds the glide back, while _isForcedGoingToPage makes presses, drags and releases
 * ignored until the glide completes.
 */
#include "game/presentation/ui/PageScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"

namespace hw {

using engine::ui::PointerEventData;

int PageScroller::currPage_ix() const {
  RectT* p = _currPage.get();
  return p ? p->gameObject().siblingIndex() : -1;
}

void PageScroller::onCreated() {
  _lock.reserve(4);  // the end panels lock it in their frames: room made here
  CreationStep();
}

// The content is only reset to its local origin here; the jump to the current page happens in the
// first OnUpdate that finds a content object.
void PageScroller::CreationStep() {
  InitComponentReferences();
  if (RectT* d = _defaultPage.get()) _currPage = d;
  if (RectT* c = _contentObject.get()) c->transform().setLocalPosition({0, 0, 0});
  Core::registerForUpdate(updateCallback());
}

void PageScroller::onDestroyed() {
  Core::unregisterForUpdate(updateCallback());
  OnDestroy_callback();
}

void PageScroller::InitComponentReferences() {
  engine::ui::Canvas* canvas = engine::ui::Canvas::nearestOf(gameObject());
  _canvasCamera = engine::Handle<engine::Camera>(canvas ? canvas->eventCamera() : nullptr);
  _rectTransform = engine::Handle<RectT>(gameObject().getComponent<RectT>());
}

void PageScroller::OnUpdate() { DelayedStart_ifNeeded(); }

void PageScroller::DelayedStart_ifNeeded() {
  RectT* c = _contentObject.get();
  if (!c || _delayedStart_ran) return;
  _delayedStart_ran = true;
  c->transform().setPosition(destinationPos_viaCurrPage());
}

void PageScroller::UpdateInEditorSceneView() {
  if (RectT* c = _contentObject.get()) c->transform().setPosition(destinationPos_viaCurrPage());
}

// Shifts the content by the gap between viewport and page: with the viewport at x = 100, the page
// at 400 and the content at 0, the result is -300. Without a page or viewport rectangle it returns
// the content's present position, so nothing moves.
glm::vec3 PageScroller::destinationPos_viaCurrPage() const {
  RectT* c = _contentObject.get();
  if (!c) return {0, 0, 0};
  RectT* page = _currPage.get();
  RectT* own = _rectTransform.get();
  if (!page || !own) return c->transform().position();
  return c->transform().position() + (own->transform().position() - page->transform().position());
}

void PageScroller::onLateUpdate() { LerpToCurrPage_ifNeeded(); }

void PageScroller::LerpToCurrPage_ifNeeded() {
  RectT* c = _contentObject.get();
  if (_isDragging || !c) return;
  glm::vec3 dest = destinationPos_viaCurrPage();
  // Both conditions are needed: if the page or viewport moves after arrival, the distance test
  // fails and a new glide begins.
  if (_reachedDestination && Extensions::veryClose(c->transform().position(), dest, 5e-5f)) return;
  _reachedDestination = false;
  glm::vec3 next =
      Extensions::Sinerp(c->transform().position(), dest, _lerpElapsedAmount, _lerpDuration, false, world().clock());
  c->transform().setPosition(next);
  if (Extensions::veryClose(next, destinationPos_viaCurrPage(), 5e-5f)) {
    _reachedDestination = true;
    CompleteLerp();
  }
}

// The state is reset before the listeners run, so a listener that calls Force_GoToPage keeps the
// values set there.
void PageScroller::CompleteLerp() {
  _isForcedGoingToPage = false;
  _lerpElapsedAmount = 0;
  _onDestinationPageReached(_currPage.get());
}

// Cancels a drag in progress and restarts the glide time. _onNew_currPageAccquired is not raised
// here, unlike in instant_ReStart.
void PageScroller::Force_GoToPage(RectT* page) {
  _currPage = engine::Handle<RectT>(page);
  _isDragging = false;
  _reachedDestination = false;
  _isForcedGoingToPage = true;
  _lerpElapsedAmount = 0;
}

// Places the content on the page in one step instead of gliding. Listeners are told even when the
// page is the same as before.
void PageScroller::instant_ReStart(RectT* page_to_focus, RectT* new_default_page) {
  RectT* prev = _currPage.get();
  _currPage = engine::Handle<RectT>(page_to_focus);
  _defaultPage = engine::Handle<RectT>(new_default_page);
  if (RectT* c = _contentObject.get()) {
    glm::vec3 dest = destinationPos_viaCurrPage();
    if (!Extensions::veryClose(c->transform().position(), dest, 5e-5f)) c->transform().setPosition(dest);
  }
  _onNew_currPageAccquired(prev, _currPage.get());
}

template <class T>
void PageScroller::propagate(PointerEventData& e) {
  Extensions::TellEvent_toSame_uiParent<T>(this, std::function<void(T*)>([&e](T* h) { T::call(*h, e); }),
                                           &_searchOnlyTheseParents);
}
// The template body lives in this source file, so each handler type that other sources use needs
// an explicit instantiation here.
template void PageScroller::propagate<engine::ui::PointerDownHandler>(PointerEventData&);
template void PageScroller::propagate<engine::ui::DragHandler>(PointerEventData&);

void PageScroller::onPointerDown(PointerEventData& e) {
  // A refused press is not passed to the ancestors either and leaves _isDragging unset.
  if (_isForcedGoingToPage || _lock.isLocked()) return;
  propagate<engine::ui::PointerDownHandler>(e);
  if (TouchHelper* th = TouchHelper::instance())
    th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &PageScroller::OnTouchHelper_TouchEnded_Somewhere), e.pointerId);
  _isDragging = true;
}

void PageScroller::onDrag(PointerEventData& e) { baseDrag(e); }

void PageScroller::baseDrag(PointerEventData& e) {
  double now = world().clock().unscaledTime;
  // Time is constant within a frame, so a drag that arrives twice in one frame moves the content
  // once.
  if (_isForcedGoingToPage || unscaledTime_ofLastDrag == now) return;
  unscaledTime_ofLastDrag = now;
  // The lock stops only this pager's own movement; the drag is still passed on below.
  if (!_lock.isLocked()) {
    glm::vec2 move = e.delta;
    if (_orientation == PageScrollerOrientation::Horizontal)
      move.y = 0;
    else
      move.x = 0;
    // For a horizontal pager at position (300, 200) with delta (12, 5), the drag runs from (288,
    // 200) to (300, 200), so the cross-axis part is dropped.
    ApplyDrag(e.position - move, e.position);
    Seek_CurrPage_ifOutside();
  }
  propagate<engine::ui::DragHandler>(e);
}

void PageScroller::ApplyDrag(glm::vec2 prevScreen, glm::vec2 currScreen) {
  RectT* c = _contentObject.get();
  if (!c) return;
  // Both screen points are projected onto the content's plane, and the world difference moves the
  // content along with the pointer. If either projection fails, the content stays put.
  auto a = engine::ui::screenPointToWorldPointInRectangle(*c, prevScreen, _canvasCamera.get());
  auto b = engine::ui::screenPointToWorldPointInRectangle(*c, currScreen, _canvasCamera.get());
  if (!a || !b) return;
  c->transform().setPosition(c->transform().position() + (*b - *a));
}

// Measures the pivot distance as a fraction of the screen: 80 pixels on a 1000 pixel wide screen
// is 0.08, which passes a threshold of 0.05. It is false during a drag, and after one that already
// changed the page, so that a release does not step a second time.
bool PageScroller::isScrolledEnough(glm::vec2 viewportPivot, glm::vec2 pagePivot) const {
  if (_isDragging || _changedPage_whileDragging) return false;
  int axis = _orientation == PageScrollerOrientation::Horizontal ? 0 : 1;
  float screen = axis == 0 ? float(world().screenWidth) : float(world().screenHeight);
  if (screen <= 0) return false;
  return std::abs(viewportPivot[axis] - pagePivot[axis]) / screen > _screenPcnt_scrollThresh;
}

void PageScroller::Seek_CurrPage_ifOutside() {
  RectT* page = _currPage.get();
  RectT* own = _rectTransform.get();
  if (!page || !own) return;
  const engine::Camera* cam = _canvasCamera.get();
  glm::vec2 vp = engine::ui::worldToScreenPoint(cam, own->transform().position());
  glm::vec2 pp = engine::ui::worldToScreenPoint(cam, page->transform().position());
  // The page is kept while it still covers the viewport's pivot and has not been scrolled past the
  // threshold.
  if (engine::ui::rectangleContainsScreenPoint(*page, vp, cam) && !isScrolledEnough(vp, pp)) return;
  int step;
  if (_orientation == PageScrollerOrientation::Horizontal)
    step = pp.x > vp.x ? -1 : 1;
  else
    step = pp.y < vp.y ? -1 : 1;
  engine::GameObject* parent = page->gameObject().parent();
  if (!parent) return;
  int cur = page->gameObject().siblingIndex();
  // Clamping makes the first and last page step onto themselves, which the next line treats as no
  // change.
  int next = std::clamp(cur + step, 0, parent->childCount() - 1);
  if (next == cur) return;
  RectT* nextPage = parent->child(next)->getComponent<RectT>();
  if (!nextPage) return;
  _currPage = engine::Handle<RectT>(nextPage);
  _onNew_currPageAccquired(page, nextPage);
  _changedPage_whileDragging = true;
}

void PageScroller::OnTouchHelper_TouchEnded_Somewhere(const TouchInfoRef&) { baseRelease(); }

void PageScroller::baseRelease() {
  if (!_isDragging || _isForcedGoingToPage) return;
  // The order matters: _isDragging must be false before the seek or the threshold test cannot
  // succeed, and _changedPage_whileDragging may be cleared only after it.
  _lerpElapsedAmount = 0;
  _isDragging = false;
  Seek_CurrPage_ifOutside();
  _changedPage_whileDragging = false;
}

void PageScroller::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_orientation", _orientation);
  engine::field(v, "_contentObject", _contentObject);
  engine::field(v, "_screenPcnt_scrollThresh", _screenPcnt_scrollThresh);
  engine::field(v, "_lerpDuration", _lerpDuration);
  engine::field(v, "_defaultPage", _defaultPage);
  engine::field(v, "_searchOnlyTheseParents", _searchOnlyTheseParents);
}

}  // namespace hw
