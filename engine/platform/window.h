// Window: the SDL2 window with its OpenGL 3.3 core context, and the input source that turns its
// events into the world's input events.
//
// Rules: one Window per process, opened and used on the main thread. open() returns null (with the
// reason) when there is no display or no GL context can be made; callers then fall back to the
// headless runner. While attached to a world, each input phase pumps the window's events: touch
// fingers (ids numbered from 0 in the order they land), the mouse (buttons 0 left, 1 right,
// 2 middle; touch-synthesised mouse events are ignored), the held left button also as one finger
// (numbered with the others: it lands on the press, moves with the mouse, lifts on the release and
// is cancelled when the window loses the focus), the held right button likewise as two fingers 40
// pixels apart side by side on the pointer (the desktop's two-finger gestures), keys by lower-case name ("space", "a",
// "left shift"), the window size into world.screenWidth/screenHeight, and a close request into
// world.quitRequested. Positions are pixels from the bottom-left.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class World;
}

namespace engine::platform {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  /// Opened unmapped: nothing is on the screen (not even a black window) until show().
  bool hidden = false;
  std::string title = "Hearthward";
};

/// Why a window could not be opened: no display at all, or a display without the GL context.
enum class WindowFailure { None, NoDisplay, NoGlContext };

class Window {
 public:
  /// Opens the window and makes its GL context current; null with `error` (and `failure`, when
  /// given) set on failure.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error,
                                      WindowFailure* failure = nullptr);
  /// Dots per inch of the display the window is on, as the system reports it; 0 when unknown
  /// (the world's input then keeps its default of 96). attach() copies it into the world's input.
  float dpi() const;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Drawable size in pixels.
  glm::ivec2 size() const;
  /// Presents the finished frame (waits for the vertical blank when vsync is on).
  void swap();
  /// Maps a window opened hidden (call it before presenting its first frame); nothing otherwise.
  void show();
  bool vsync() const { return vsync_; }

  /// Installs the input hook on `world` (one world at a time); detach() or destruction removes it.
  void attach(World& world);
  void detach();
  /// Pumps pending events into the attached world's input (what the hook does each frame).
  void pumpEvents();

 private:
  Window() = default;
  int fingerIndex(int64_t touchId, int64_t fingerId, bool create);

  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  bool vsync_ = true;
  World* world_ = nullptr;
  int hookId_ = 0;
  std::map<std::pair<int64_t, int64_t>, int> fingers_;
};

}  // namespace engine::platform
