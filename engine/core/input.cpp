#include "engine/core/input.h"

#include <algorithm>

namespace engine {

const Touch* Input::touchById(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void Input::beginFrame() {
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

void Input::applyQueued() {
  if (queue_.empty()) return;
  std::set<int> changedFingers;  // fingers that already changed phase (began or ended) this frame
  std::deque<InputEvent> later;
  while (!queue_.empty()) {
    InputEvent e = std::move(queue_.front());
    queue_.pop_front();
    using K = InputEvent::Kind;
    switch (e.kind) {
      case K::FingerDown:
      case K::FingerUp:
      case K::FingerCancel:
      case K::FingerMove: {
        if (changedFingers.count(e.id)) {
          later.push_back(std::move(e));
          break;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        if (e.kind == K::FingerDown) {
          if (it != touches_.end()) break;  // already down: ignore the repeat
          touches_.push_back({e.id, e.position, glm::vec2(0), TouchPhase::Began});
          changedFingers.insert(e.id);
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
          changedFingers.insert(e.id);
        }
        break;
      }
      case K::MouseMove:
        mousePosition_ = e.position;
        break;
      case K::MouseDown:
        if (e.id >= 0 && e.id < 3) {
          if (mouseUp_[e.id] || mouseDown_[e.id]) {
            later.push_back(std::move(e));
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
            later.push_back(std::move(e));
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
  }
  queue_ = std::move(later);
}

void ScriptedInput::feed(Input& input, int64_t frame) {
  auto range = script_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) input.push(it->second);
  script_.erase(range.first, range.second);
}

}  // namespace engine
