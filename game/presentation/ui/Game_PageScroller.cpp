/*
 * Adds finger counting, camera switching and a swipe sound to PageScroller. CreationStep claims
 * the static instance, hooks the page events and starts a sequence that later subscribes to
 * TouchHelper. Touch events keep _curr_numTouches up to date, and that count decides whether a
 * drag moves the pages or is passed on. Page events play the sound and set the knight's camera.
 * OnDestroy_callback undoes the touch subscriptions only if they were made.
 */
#include "game/presentation/ui/Game_PageScroller.h"

#include "engine/content/data_assets.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameInterfaces.h"
#include "game/foundation/touch/TouchHelper.h"

namespace hw {

engine::Handle<Game_PageScroller> Game_PageScroller::_instance;
bool Game_PageScroller::STATIC_isLoading_dontScroll = false;

void Game_PageScroller::CreationStep() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) {
    // A second scroller stops before it hooks or subscribes to anything; the flag tells
    // OnDestroy_callback that there is nothing to undo.
    _duplicate = true;
    return;
  }
  using PageChange = engine::Delegate<void(RectT*, RectT*)>;
  using PageReached = engine::Delegate<void(RectT*)>;
  // Removing before adding keeps one subscription of each kind even if this step runs again. Both
  // are in place before the base class does its own creation step.
  _onNew_currPageAccquired.remove(PageChange(this, &Game_PageScroller::OnNew_currPageAccquired));
  _onNew_currPageAccquired.add(PageChange(this, &Game_PageScroller::OnNew_currPageAccquired));
  _onDestinationPageReached.remove(PageReached(this, &Game_PageScroller::On_pageReached));
  _onDestinationPageReached.add(PageReached(this, &Game_PageScroller::On_pageReached));
  PageScroller::CreationStep();
  // Starts from the fingers already on the screen, because the touch events only add or take away
  // one.
  _curr_numTouches = world().input().touchCount();
  startSequence(subscribeLater(engine::Handle<Game_PageScroller>(this)));
}

engine::Sequence Game_PageScroller::subscribeLater(engine::Handle<Game_PageScroller> self) {
  if (Game_PageScroller* s = self.get()) s->gameObject().setActive(true);
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  Game_PageScroller* s = self.get();
  TouchHelper* th = TouchHelper::instance();
  // Two frames have passed, so the scroller may be gone; without it or a TouchHelper nothing is
  // subscribed and _subscribed stays false.
  if (!s || !th) co_return;
  th->OnAnyTouchDown(TouchInfoArg_FuncPtr(s, &Game_PageScroller::OnTouchDwn_AnywhereOnScreen));
  th->OnAnyTouchUp(TouchInfoArg_FuncPtr(s, &Game_PageScroller::OnTouchUp_AnywhereOnScreen));
  s->_subscribed = true;
}

void Game_PageScroller::OnDestroy_callback() {
  if (_duplicate) return;
  // The slot must not outlive the instance (a handle into a torn-down world cannot be resolved).
  if (_instance.id() == id()) _instance = {};
  if (_subscribed)
    if (TouchHelper* th = TouchHelper::instance()) {
      th->rmv_OnAnyTouchDown(TouchInfoArg_FuncPtr(this, &Game_PageScroller::OnTouchDwn_AnywhereOnScreen));
      th->rmv_OnAnyTouchUp(TouchInfoArg_FuncPtr(this, &Game_PageScroller::OnTouchUp_AnywhereOnScreen));
    }
}

bool Game_PageScroller::isAllowed_toDrag() const {
  return Core::isPaused() && !_isForcedGoingToPage && !_lock.isLocked() && !STATIC_isLoading_dontScroll;
}

void Game_PageScroller::OnTouchDwn_AnywhereOnScreen(const TouchInfoRef&) {
  _curr_numTouches += 1;
  // With two fingers needed, the first touch makes the count 1 and releases any drag; the second
  // makes it 2 and starts one if dragging is allowed.
  if (_curr_numTouches < _needed_NumTouches)
    baseRelease();
  else if (isAllowed_toDrag())
    _isDragging = true;
}

void Game_PageScroller::OnTouchUp_AnywhereOnScreen(const TouchInfoRef&) {
  // Never below 0, so a lift whose press was not counted cannot upset later counts. When one of
  // three fingers lifts, two remain and the drag may go on.
  _curr_numTouches = std::max(0, _curr_numTouches - 1);
  if (_curr_numTouches < _needed_NumTouches)
    baseRelease();
  else if (isAllowed_toDrag())
    _isDragging = true;
}

void Game_PageScroller::onPointerDown(engine::ui::PointerEventData& e) { propagate<engine::ui::PointerDownHandler>(e); }

void Game_PageScroller::onDrag(engine::ui::PointerEventData& e) {
  if (_curr_numTouches >= _needed_NumTouches && isAllowed_toDrag()) {
    baseDrag(e);
    // The gameplay page can slide into view during the swipe, so its camera is switched on now;
    // On_pageReached settles it again on arrival.
    if (engine::Camera* cam = LocalPlayer_Access::camera()) cam->setEnabled(true);
  } else {
    // Too few fingers, or paging not allowed: the drag is handed on instead of moving the pages.
    propagate<engine::ui::DragHandler>(e);
  }
}

void Game_PageScroller::OnTouchHelper_TouchEnded_Somewhere(const TouchInfoRef&) { baseRelease(); }

void Game_PageScroller::OnNew_currPageAccquired(RectT*, RectT*) {
  RandomAudioScriptableObj* set =
      _swipePage_sound.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_swipePage_sound);
  engine::audio::AudioSource* src = _audioSrc.get();
  if (!set || !src) return;
  src->setClip(set->GetRandomClip());
  src->play();
}

void Game_PageScroller::On_pageReached(RectT* page) {
  // The test for null comes first so that a null page does not match an unset _mainGameplayPage
  // and switch the camera on.
  if (engine::Camera* cam = LocalPlayer_Access::camera()) cam->setEnabled(page && page == _mainGameplayPage.get());
}

void Game_PageScroller::describeFields(engine::FieldVisitor& v) {
  PageScroller::describeFields(v);
  engine::field(v, "_shopPage", _shopPage);
  engine::field(v, "_craftingPage", _craftingPage);
  engine::field(v, "_mainGameplayPage", _mainGameplayPage);
  engine::field(v, "_abilitiesPage", _abilitiesPage);
  engine::field(v, "_needed_NumTouches", _needed_NumTouches);
  engine::field(v, "_swipePage_sound", _swipePage_sound);
  engine::field(v, "_audioSrc", _audioSrc);
}

}  // namespace hw
