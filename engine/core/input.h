// Input: the per-frame input state (touches, mouse, keys, screen) and the event queue that input
// sources fill (the window, a scripted source for tests and the headless runner).
//
// Each frame, in the world's input phase: ended and cancelled touches of the last frame are
// dropped, the rest become stationary, the sources push events, then queued events are applied
// in order. A finger gets at most one phase change per frame: a second one (down and up in the
// same frame) waits for the next frame, so every touch is seen as began before it is seen ended.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};       ///< pixels, x right, y up from the bottom-left
  glm::vec2 deltaPosition{0};  ///< since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum class Kind { FingerDown, FingerMove, FingerUp, FingerCancel, MouseMove, MouseDown, MouseUp, KeyDown, KeyUp };
  Kind kind;
  int id = 0;  ///< finger id or mouse button 0..2
  glm::vec2 position{0};
  std::string key;  ///< key name for key events ("space", "escape", "a", ...)
};

/// Pointer ids, the one mapping the UI and the touch tracker share: a touch is its finger id (0 and
/// up); while no touch is reported, mouse buttons 0, 1, 2 (left, right, middle) are the pointers
/// -1, -2, -3 at the mouse position.
constexpr int kMousePointerButtons = 3;
constexpr int mousePointerId(int button) { return -1 - button; }
constexpr int mouseButtonOfPointer(int pointerId) { return -1 - pointerId; }
constexpr bool isMousePointer(int pointerId) { return pointerId < 0; }

class Input {
 public:
  // Reading ---------------------------------------------------------------------------------
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch* touchById(int fingerId) const;
  bool mouseButton(int button) const { return button >= 0 && button < 3 && mouseHeld_[button]; }
  bool mouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseDown_[button]; }
  bool mouseButtonUp(int button) const { return button >= 0 && button < 3 && mouseUp_[button]; }
  glm::vec2 mousePosition() const { return mousePosition_; }
  /// This frame's pointers are the mouse buttons: no touch is reported.
  bool mouseButtonsArePointers() const { return touches_.empty(); }
  bool mousePresent = true;  ///< a mouse is attached (false on a phone)
  bool key(std::string_view name) const { return keysHeld_.count(std::string(name)) != 0; }
  bool keyDown(std::string_view name) const { return keysDown_.count(std::string(name)) != 0; }
  bool keyUp(std::string_view name) const { return keysUp_.count(std::string(name)) != 0; }
  float dpi = 96;  ///< of the screen; the window sets the display's when it attaches

  // Feeding ---------------------------------------------------------------------------------
  void push(InputEvent e) { queue_.push_back(std::move(e)); }
  void fingerDown(int id, glm::vec2 p) { push({InputEvent::Kind::FingerDown, id, p, {}}); }
  void fingerMove(int id, glm::vec2 p) { push({InputEvent::Kind::FingerMove, id, p, {}}); }
  void fingerUp(int id, glm::vec2 p) { push({InputEvent::Kind::FingerUp, id, p, {}}); }
  void mouseMove(glm::vec2 p) { push({InputEvent::Kind::MouseMove, 0, p, {}}); }
  void mouseDown(int button, glm::vec2 p) { push({InputEvent::Kind::MouseDown, button, p, {}}); }
  void mouseUp(int button, glm::vec2 p) { push({InputEvent::Kind::MouseUp, button, p, {}}); }
  void keyDownEvent(std::string name) { push({InputEvent::Kind::KeyDown, 0, {}, std::move(name)}); }
  void keyUpEvent(std::string name) { push({InputEvent::Kind::KeyUp, 0, {}, std::move(name)}); }

  /// Start of the frame's input phase (called by the world).
  void beginFrame();
  /// End of the frame's input phase: applies queued events (called by the world).
  void applyQueued();

 private:
  std::vector<Touch> touches_;
  // Pushed events in order; applyQueued walks it in place and keeps what waits at the front, so
  // its storage is reused from frame to frame.
  std::vector<InputEvent> queue_;
  bool mouseHeld_[3] = {false, false, false};
  bool mouseDown_[3] = {false, false, false};
  bool mouseUp_[3] = {false, false, false};
  glm::vec2 mousePosition_{0};
  std::set<std::string> keysHeld_, keysDown_, keysUp_;
};

/// The device: vibration and the platform kind.
struct Device {
  std::string platform = "Linux";
  int vibrations = 0;                 ///< vibrations asked for since start-up
  std::function<void()> vibrateHook;  ///< the platform's vibration, if any
  void vibrate() {
    ++vibrations;
    if (vibrateHook) vibrateHook();
  }
};

/// Plays scripted input: events keyed by the frame in which they are pushed.
class ScriptedInput {
 public:
  void at(int64_t frame, InputEvent e) { script_.emplace(frame, std::move(e)); }
  void fingerDown(int64_t frame, int id, glm::vec2 p) { at(frame, {InputEvent::Kind::FingerDown, id, p, {}}); }
  void fingerMove(int64_t frame, int id, glm::vec2 p) { at(frame, {InputEvent::Kind::FingerMove, id, p, {}}); }
  void fingerUp(int64_t frame, int id, glm::vec2 p) { at(frame, {InputEvent::Kind::FingerUp, id, p, {}}); }
  /// Pushes this frame's events (install as an input hook).
  void feed(Input& input, int64_t frame);
  bool done(int64_t frame) const { return script_.empty() || script_.rbegin()->first < frame; }

 private:
  std::multimap<int64_t, InputEvent> script_;
};

}  // namespace engine
