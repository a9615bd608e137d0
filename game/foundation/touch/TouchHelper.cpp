#include "game/foundation/touch/TouchHelper.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

engine::Handle<TouchHelper> TouchHelper::_instance;

namespace {

constexpr size_t kCallbackCapacity = 100;
constexpr size_t kTouchCapacity = 10;
constexpr size_t kOnceCapacity = 16;  // one-shot end callbacks of one touch
constexpr float kSamePositionSqr = 1e-10f;

bool isActivePhase(engine::TouchPhase phase) {
  return phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled;
}

bool contains(const std::vector<TouchInfoArg_FuncPtr>& list, const TouchInfoArg_FuncPtr& callback) {
  return std::find(list.begin(), list.end(), callback) != list.end();
}

void addUnlessHeld(std::vector<TouchInfoArg_FuncPtr>& list, const std::vector<TouchInfoArg_FuncPtr>& toAdd) {
  for (const auto& callback : toAdd)
    if (!contains(list, callback)) list.push_back(callback);
}

void removeFirstEqual(std::vector<TouchInfoArg_FuncPtr>& list, const std::vector<TouchInfoArg_FuncPtr>& toRmv) {
  for (const auto& callback : toRmv) {
    auto it = std::find(list.begin(), list.end(), callback);
    if (it != list.end()) list.erase(it);
  }
}

void tell(const std::vector<TouchInfoArg_FuncPtr>& list, const TouchInfoRef& touch) {
  for (const auto& callback : list) callback(touch);
}

Callback0 refreshCallback(TouchHelper* tracker) { return Callback0(tracker, &TouchHelper::Update_ifNeeded); }

}  // namespace

// Life ------------------------------------------------------------------------------------------

void TouchHelper::onCreated() {
  TouchHelper* live = _instance.get();
  if (live && live != this) {
    world().destroy(&gameObject());
    return;
  }
  _instance = this;
  _isTheInstance = true;
  _mostRecentTouchIDs.reserve(kTouchCapacity);
  _endedScratch.reserve(kTouchCapacity);
  _spareTouches.reserve(kTouchCapacity);
  // The first touches of play take records made here, as later ones take those of ended touches.
  while (_spareTouches.size() < kTouchCapacity / 2) _spareTouches.push_back(std::make_shared<TouchInfo>());
  _platform.touches.reserve(kTouchCapacity);
  _onceScratch.reserve(kCallbackCapacity);
  for (CallbackList* list :
       {&_onAnyTouchDown, &_onAnyTouchDown_toAdd, &_onAnyTouchDown_toRmv, &_onAnyTouchUp, &_onAnyTouchUp_toAdd,
        &_onAnyTouchUp_toRmv, &_onAnyTouchDownONCE, &_onAnyTouchDownONCE_toAdd, &_onAnyTouchDownONCE_toRmv,
        &_onLastTouchUp, &_onLastTouchUp_toAdd, &_onLastTouchUp_toRmv})
    list->reserve(kCallbackCapacity);
  _touchID_to_onTouchEnd_ONCE.resize(kTouchCapacity);
  for (OnceEntry& entry : _touchID_to_onTouchEnd_ONCE) entry.callbacks.reserve(kOnceCapacity);
  _touchID_to_OnTouchEnd_toAdd.reserve(kCallbackCapacity);
  _touchID_to_OnTouchEnd_toRmv.reserve(kCallbackCapacity);

  engine::GameObject& go = gameObject();
  if (go.parent()) go.setParent(nullptr, true);
  world().keepAcrossLoads(&go);
  Core::registerForUpdate(refreshCallback(this));
}

void TouchHelper::onDestroyed() {
  if (!_isTheInstance) return;
  Core::unregisterForUpdate(refreshCallback(this));
  Update_ifNeeded();
  // Farewell: every live touch counts as lifted for the every-up listeners, and the last one for
  // the last-up listeners. One-shot end callbacks are not told; the live list stays as it is.
  for (size_t i = 0; i < _mostRecentTouchIDs.size(); ++i) {
    const TouchInfoRef touch = _mostRecentTouchIDs[i];
    tell(_onAnyTouchUp, touch);
    if (i + 1 == _mostRecentTouchIDs.size()) tell(_onLastTouchUp, touch);
  }
  // Destruction reads as absent from the request on, so compare ids, not the resolved handle.
  if (_instance.id() == id()) _instance.reset();
}

// Queries ---------------------------------------------------------------------------------------

TouchInfoRef TouchHelper::getCurrent_TouchInfo_forTouch(int32_t touchID) {
  Update_ifNeeded();
  for (const auto& touch : _mostRecentTouchIDs)
    if (touch->touchID == touchID) return touch;
  return nullptr;
}

TouchInfoRef TouchHelper::tryGetTouch_fromScreenCoord(glm::vec2 position) {
  Update_ifNeeded();
  for (const auto& touch : _mostRecentTouchIDs) {
    glm::vec2 d = touch->mostRecent_pixelPos - position;
    if (glm::dot(d, d) < kSamePositionSqr) return touch;
  }
  return nullptr;
}

std::vector<TouchInfoRef> TouchHelper::getAllTouches_fromScreenCoord(glm::vec2 position) {
  Update_ifNeeded();
  std::vector<TouchInfoRef> out;
  for (const auto& touch : _mostRecentTouchIDs) {
    glm::vec2 d = touch->mostRecent_pixelPos - position;
    if (glm::dot(d, d) < kSamePositionSqr) out.push_back(touch);
  }
  return out;
}

// Subscriptions ---------------------------------------------------------------------------------

void TouchHelper::OnAnyTouchDown(const TouchInfoArg_FuncPtr& callback) { _onAnyTouchDown_toAdd.push_back(callback); }
void TouchHelper::OnAnyTouchUp(const TouchInfoArg_FuncPtr& callback) { _onAnyTouchUp_toAdd.push_back(callback); }
void TouchHelper::OnAnyTouchDown_ONCE(const TouchInfoArg_FuncPtr& callback) {
  _onAnyTouchDownONCE_toAdd.push_back(callback);
}
void TouchHelper::OnTouchUp_ONCE(const TouchInfoArg_FuncPtr& callback, int32_t whenThisTouchEnded) {
  _touchID_to_OnTouchEnd_toAdd.emplace_back(whenThisTouchEnded, callback);
}
void TouchHelper::OnLastTouchUp(const TouchInfoArg_FuncPtr& callback) { _onLastTouchUp_toAdd.push_back(callback); }
void TouchHelper::rmv_OnAnyTouchDown(const TouchInfoArg_FuncPtr& callback) {
  _onAnyTouchDown_toRmv.push_back(callback);
}
void TouchHelper::rmv_OnAnyTouchUp(const TouchInfoArg_FuncPtr& callback) { _onAnyTouchUp_toRmv.push_back(callback); }
void TouchHelper::rmv_onAnyTouchDownONCE(const TouchInfoArg_FuncPtr& callback) {
  _onAnyTouchDownONCE_toRmv.push_back(callback);
}
void TouchHelper::rmv_OnTouchUp(int32_t touchId, const TouchInfoArg_FuncPtr& callback) {
  _touchID_to_OnTouchEnd_toRmv.emplace_back(touchId, callback);
}
void TouchHelper::rmv_OnLastTouchUp(const TouchInfoArg_FuncPtr& callback) { _onLastTouchUp_toRmv.push_back(callback); }

// Refresh ---------------------------------------------------------------------------------------

void TouchHelper::Update_ifNeeded() {
  const int64_t frame = world().clock().frameCount;
  if (_lastUpdateFrame == frame) return;
  _lastUpdateFrame = frame;  // first, so a query from a callback does not start a second refresh
  readPlatform(_platform);
  Rmv_and_Add_callbacks();
  RefreshMostRecentTouches();
  UpdateExistingTouches();
}

void TouchHelper::readPlatform(PlatformTouches& out) {
  const engine::Input& input = world().input();
  out.touches.assign(input.touches().begin(), input.touches().end());
  for (int b = 0; b < 3; ++b) {
    out.mouseHeld[static_cast<size_t>(b)] = input.mouseButton(b);
    out.mouseDown[static_cast<size_t>(b)] = input.mouseButtonDown(b);
  }
  out.mousePosition = input.mousePosition();
  out.screenWidth = static_cast<float>(world().screenWidth);
  out.dpi = input.dpi;
  out.unscaledTime = static_cast<float>(world().clock().unscaledTime);
}

void TouchHelper::Rmv_and_Add_callbacks() {
  // Additions, kind by kind, then removals in the same order: a callback both added and removed
  // since the last refresh ends up not subscribed.
  addUnlessHeld(_onAnyTouchDownONCE, _onAnyTouchDownONCE_toAdd);
  addUnlessHeld(_onAnyTouchDown, _onAnyTouchDown_toAdd);
  addUnlessHeld(_onAnyTouchUp, _onAnyTouchUp_toAdd);
  for (const IdCallback& add : _touchID_to_OnTouchEnd_toAdd) {
    OnceEntry* entry = onceEntryOf(add.obj1);
    if (!entry) {  // an emptied entry takes the id, else a new one
      auto spare = std::find_if(_touchID_to_onTouchEnd_ONCE.begin(), _touchID_to_onTouchEnd_ONCE.end(),
                                [](const OnceEntry& e) { return e.callbacks.empty(); });
      entry = spare != _touchID_to_onTouchEnd_ONCE.end() ? &*spare : &_touchID_to_onTouchEnd_ONCE.emplace_back();
      entry->touchID = add.obj1;
    }
    if (!contains(entry->callbacks, add.obj2)) entry->callbacks.push_back(add.obj2);
  }
  addUnlessHeld(_onLastTouchUp, _onLastTouchUp_toAdd);

  removeFirstEqual(_onAnyTouchDownONCE, _onAnyTouchDownONCE_toRmv);
  removeFirstEqual(_onAnyTouchDown, _onAnyTouchDown_toRmv);
  removeFirstEqual(_onAnyTouchUp, _onAnyTouchUp_toRmv);
  for (const IdCallback& rmv : _touchID_to_OnTouchEnd_toRmv) {
    OnceEntry* entry = onceEntryOf(rmv.obj1);
    if (!entry) continue;
    auto member = std::find(entry->callbacks.begin(), entry->callbacks.end(), rmv.obj2);
    if (member != entry->callbacks.end()) entry->callbacks.erase(member);  // an emptied entry stays, empty
  }
  removeFirstEqual(_onLastTouchUp, _onLastTouchUp_toRmv);

  for (CallbackList* pending :
       {&_onAnyTouchDown_toAdd, &_onAnyTouchDown_toRmv, &_onAnyTouchUp_toAdd, &_onAnyTouchUp_toRmv,
        &_onAnyTouchDownONCE_toAdd, &_onAnyTouchDownONCE_toRmv, &_onLastTouchUp_toAdd, &_onLastTouchUp_toRmv})
    pending->clear();
  _touchID_to_OnTouchEnd_toAdd.clear();
  _touchID_to_OnTouchEnd_toRmv.clear();
}

TouchHelper::OnceEntry* TouchHelper::onceEntryOf(int32_t touchID) {
  for (OnceEntry& entry : _touchID_to_onTouchEnd_ONCE)
    if (entry.touchID == touchID && !entry.callbacks.empty()) return &entry;
  return nullptr;
}

const engine::Touch* TouchHelper::platformTouch(int32_t fingerId) const {
  // An id ended and begun again in one frame appears twice: the live one is the active one.
  const engine::Touch* any = nullptr;
  for (const engine::Touch& t : _platform.touches) {
    if (t.fingerId != fingerId) continue;
    if (isActivePhase(t.phase)) return &t;
    if (!any) any = &t;
  }
  return any;
}

bool TouchHelper::isShouldDestroy_TouchInfo(const TouchInfo& touch) const {
  // Ended unless the platform still reports the finger active. A finger reported ended is ended
  // even when a new finger with the same id is reported too (an id reused within one frame): the
  // new one then begins as a touch of its own in the same refresh.
  bool active = false;
  for (const engine::Touch& t : _platform.touches) {
    if (t.fingerId != touch.touchID) continue;
    if (!isActivePhase(t.phase)) return true;
    active = true;
  }
  return !active;
}

void TouchHelper::RefreshMostRecentTouches() {
  // 1. Ended touches, in the order they began. The last refresh's ended touches that nobody kept
  //    lend their storage to the touches that begin from now on (no one can see the difference).
  for (TouchInfoRef& ended : _endedScratch)
    if (ended.use_count() == 1 && _spareTouches.size() < kTouchCapacity) _spareTouches.push_back(std::move(ended));
  _endedScratch.clear();
  for (const auto& touch : _mostRecentTouchIDs)
    if (isShouldDestroy_TouchInfo(*touch)) _endedScratch.push_back(touch);

  // 2. Each: every-up callbacks, then its own one-shot end callbacks; then it leaves the list.
  for (const TouchInfoRef& touch : _endedScratch) {
    tell(_onAnyTouchUp, touch);
    if (OnceEntry* entry = onceEntryOf(touch->touchID)) {
      // Taken out before they are told: the entry stays, empty (as a removal leaves it), keeping
      // its storage for the next touch that needs an entry.
      _onceScratch.swap(entry->callbacks);
      tell(_onceScratch, touch);
      _onceScratch.clear();
    }
    auto live = std::find(_mostRecentTouchIDs.begin(), _mostRecentTouchIDs.end(), touch);
    if (live != _mostRecentTouchIDs.end()) _mostRecentTouchIDs.erase(live);
  }

  // 3. The screen became free: the last-up callbacks, with the first touch that ended.
  if (!_endedScratch.empty() && _mostRecentTouchIDs.empty()) tell(_onLastTouchUp, _endedScratch.front());

  // 4. The peak of simultaneous touches (still the peak while the last finger lifts).
  grow_MaxNumRecentTouches_ifNeeded();

  // 5. New platform touches, in the platform's order.
  bool anyBegan = false;
  for (const engine::Touch& t : _platform.touches) {
    if (!isActivePhase(t.phase)) continue;
    bool known = std::any_of(_mostRecentTouchIDs.begin(), _mostRecentTouchIDs.end(),
                             [&](const TouchInfoRef& live) { return live->touchID == t.fingerId; });
    if (known) continue;
    beginTouch(t.fingerId, t.position);
    anyBegan = true;
  }
  if (anyBegan) _onAnyTouchDownONCE.clear();

  // 6. The mouse, only when the platform reports no touch at all: left, right, middle, as the
  //    pointer ids the UI uses too.
  if (!_platform.touches.empty()) return;
  bool anyPressed = false;
  for (int b = 0; b < engine::kMousePointerButtons; ++b) {
    if (!_platform.mouseDown[static_cast<size_t>(b)]) continue;
    beginTouch(engine::mousePointerId(b), _platform.mousePosition);
    anyPressed = true;
  }
  if (anyPressed) _onAnyTouchDownONCE.clear();
}

void TouchHelper::beginTouch(int32_t touchID, glm::vec2 pixelPos) {
  TouchInfoRef touch;
  if (!_spareTouches.empty()) {
    touch = std::move(_spareTouches.back());
    _spareTouches.pop_back();
    *touch = TouchInfo(touchID, pixelPos, _platform.unscaledTime, _platform.dpi);
  } else {
    touch = std::make_shared<TouchInfo>(touchID, pixelPos, _platform.unscaledTime, _platform.dpi);
  }
  _mostRecentTouchIDs.push_back(touch);
  tell(_onAnyTouchDown, touch);
  tell(_onAnyTouchDownONCE, touch);
}

void TouchHelper::grow_MaxNumRecentTouches_ifNeeded() {
  int32_t count = static_cast<int32_t>(_platform.touches.size());
  if (count == 0)
    count = static_cast<int32_t>(std::count(_platform.mouseHeld.begin(), _platform.mouseHeld.end(), true));
  if (count == 0) {
    _maxNumTouches_recentInteraction = 0;
  } else if (count > _maxNumTouches_recentInteraction) {
    _maxNumTouches_recentInteraction = count;
  }
}

void TouchHelper::UpdateExistingTouches() {
  const float width = _platform.screenWidth > 0 ? _platform.screenWidth : 1.0f;
  for (const auto& touch : _mostRecentTouchIDs) {
    const engine::Touch* t = platformTouch(touch->touchID);
    if (!t) continue;  // a mouse touch keeps its position
    touch->totalMovedDist_rel_screenWidth += glm::length(touch->mostRecent_pixelPos - t->position) / width;
    touch->mostRecent_pixelPos = t->position;
  }
}

}  // namespace hw
