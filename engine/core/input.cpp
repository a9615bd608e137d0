#include "engine/core/input.h"

#include <algorithm>

namespace engine {

const Touch* Input::touchById(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

namespace {
// Room the touch and event lists take at the world's first frame, so that the first touches of
// play (and a burst of events) allocate nothing.
constexpr size_t kTouchRoom = 10;
constexpr size_t kEventRoom = 64;
}  // namespace

void Input::beginFrame() {
  if (touches_.capacity() < kTouchRoom) touches_.reserve(kTouchRoom);
  if (queue_.capacity() < kEventRoom) queue_.reserve(kEventRoom);
  touches_.erase(
      std::remove_if(touches_.begin(), touches_.end(),
                     [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
      touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0);
  }
  for (int i = 0; i < 3; ++i) mouseDown_[i] = mouseUp_[i] = false;
  keysDown_.clear();
  keysUp_.clear();
}

namespace {

// A finger that began or ended in this frame's input phase already had its one phase change:
// beginFrame made every remaining touch stationary, so the touch's phase tells.
bool changedThisFrame(const Touch& t) { return t.phase != TouchPhase::Stationary && t.phase != TouchPhase::Moved; }

}  // namespace

void Input::applyQueued() {
  if (queue_.empty()) return;
  // Events that must wait for the next frame move to the front of the queue, in their order; the
  // queue is walked in place, so it keeps its storage from frame to frame and a steady stream of
  // input allocates nothing.
  size_t kept = 0;
  const size_t count = queue_.size();
  for (size_t i = 0; i < count; ++i) {
    InputEvent& e = queue_[i];
    bool wait = false;
    using K = InputEvent::Kind;
    switch (e.kind) {
      case K::FingerDown:
      case K::FingerUp:
      case K::FingerCancel:
      case K::FingerMove: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        if (it != touches_.end() && changedThisFrame(*it)) {
          wait = true;
          break;
        }
        if (e.kind == K::FingerDown) {
          if (it != touches_.end()) break;  // already down: ignore the repeat
          touches_.push_back({e.id, e.position, glm::vec2(0), TouchPhase::Began});
        } else if (it == touches_.end()) {
          break;  // no such finger
        } else if (e.kind == K::FingerMove) {
          it->deltaPosition += e.position - it->position;
          it->position = e.position;
          if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
        } else {
          it->deltaPosition += e.position - it->position;
          it->position = e.position;
          it->phase = e.kind == K::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
      }
      case K::MouseMove:
        mousePosition_ = e.position;
        break;
      case K::MouseDown:
        if (e.id >= 0 && e.id < 3) {
          if (mouseUp_[e.id] || mouseDown_[e.id]) {
            wait = true;
            break;
          }
          mousePosition_ = e.position;
          mouseHeld_[e.id] = true;
          mouseDown_[e.id] = true;
        }
        break;
      case K::MouseUp:
        if (e.id >= 0 && e.id < 3) {
          if (mouseDown_[e.id] || mouseUp_[e.id]) {
            wait = true;
            break;
          }
          mousePosition_ = e.position;
          mouseHeld_[e.id] = false;
          mouseUp_[e.id] = true;
        }
        break;
      case K::KeyDown:
        if (!keysHeld_.count(e.key)) keysDown_.insert(e.key);
        keysHeld_.insert(e.key);
        break;
      case K::KeyUp:
        if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
        break;
    }
    if (wait) {
      if (kept != i) queue_[kept] = std::move(e);
      ++kept;
    }
  }
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(kept), queue_.end());
}

void ScriptedInput::feed(Input& input, int64_t frame) {
  auto range = script_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) input.push(it->second);
  script_.erase(range.first, range.second);
}

}  // namespace engine
