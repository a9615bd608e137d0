#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::platform {

namespace {
/// The touch device the mouse's finger is filed under (SDL's own id for mouse-made touches; no
/// touch screen carries it).
constexpr int64_t kMouseFingerDevice = SDL_MOUSE_TOUCHID;
/// The mouse's fingers on that device: the left button's one, and the right button's two.
constexpr int64_t kLeftFinger = 0, kRightFingers[2] = {1, 2};
/// How far either of the right button's fingers sits from the pointer (pixels, left and right).
constexpr float kTwoFingerHalfSpread = 20;
}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error, WindowFailure* failure) {
  if (failure) *failure = WindowFailure::NoDisplay;
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // With no display SDL falls back to its offscreen driver, and the window would run unseen for
  // ever. That driver is taken only when asked for by name (SDL_VIDEODRIVER=offscreen).
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "offscreen") {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked || std::string_view(asked) != "offscreen") {
      if (error)
        *error = "no display: SDL could open only its offscreen driver (set SDL_VIDEODRIVER=offscreen to use it)";
      SDL_Quit();
      return nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, o.width), std::max(1, o.height), flags);
  if (!w) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    if (error) *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    if (failure) *failure = WindowFailure::NoGlContext;
    SDL_DestroyWindow(w);
    SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w, ctx);
  if (failure) *failure = WindowFailure::None;
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
  win->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  return win;
}

Window::~Window() {
  detach();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_Quit();
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return {w, h};
}

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::show() {
  auto* w = static_cast<SDL_Window*>(window_);
  if (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN)) SDL_ShowWindow(w);
}

void Window::attach(World& world) {
  detach();
  world_ = &world;
  glm::ivec2 s = size();
  world.screenWidth = s.x;
  world.screenHeight = s.y;
  if (float d = dpi(); d > 0) world.input().dpi = d;
  hookId_ = world.addHook(FramePhase::Input, HookOrder::Window, [this](World&) { pumpEvents(); });
}

float Window::dpi() const {
  auto* w = static_cast<SDL_Window*>(window_);
  int display = w ? SDL_GetWindowDisplayIndex(w) : -1;
  float diagonal = 0, horizontal = 0, vertical = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 0;
  return diagonal > 0 ? diagonal : horizontal;
}

void Window::detach() {
  if (world_) world_->removeHook(hookId_);
  world_ = nullptr;
  hookId_ = 0;
  fingers_.clear();
}

int Window::fingerIndex(int64_t touchId, int64_t fingerId, bool create) {
  auto key = std::make_pair(touchId, fingerId);
  auto it = fingers_.find(key);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The smallest id not in use, as phones number their touches.
  int id = 0;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [k, v] : fingers_)
      if (v == id) taken = true;
    if (!taken) break;
  }
  fingers_[key] = id;
  return id;
}

namespace {
int mouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}
std::string keyName(SDL_Keycode key) {
  std::string n = SDL_GetKeyName(key);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}
}  // namespace

void Window::pumpEvents() {
  if (!world_) return;
  World& world = *world_;
  Input& in = world.input();
  glm::ivec2 s = size();
  world.screenWidth = s.x;
  world.screenHeight = s.y;
  int winW = 1, winH = 1;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &winW, &winH);
  const float sx = winW > 0 ? static_cast<float>(s.x) / static_cast<float>(winW) : 1;
  const float sy = winH > 0 ? static_cast<float>(s.y) / static_cast<float>(winH) : 1;
  auto mousePos = [&](int x, int y) {
    return glm::vec2(static_cast<float>(x) * sx, static_cast<float>(s.y) - static_cast<float>(y) * sy);
  };
  auto fingerPos = [&](float x, float y) {
    return glm::vec2(x * static_cast<float>(s.x), (1 - y) * static_cast<float>(s.y));
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        world.quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.quitRequested = true;
        // A window that loses the focus with the left button held never hears the release: the
        // mouse's finger is cancelled, as a phone cancels touches when another app takes over.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          for (int64_t f : {kLeftFinger, kRightFingers[0], kRightFingers[1]})
            if (int id = fingerIndex(kMouseFingerDevice, f, false); id >= 0) {
              in.push({InputEvent::Kind::FingerCancel, id, in.mousePosition(), {}});
              fingers_.erase({kMouseFingerDevice, f});
            }
        break;
      case SDL_FINGERDOWN: {
        int id = fingerIndex(e.tfinger.touchId, e.tfinger.fingerId, true);
        in.fingerDown(id, fingerPos(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION: {
        int id = fingerIndex(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) in.fingerMove(id, fingerPos(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        int id = fingerIndex(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) {
          in.fingerUp(id, fingerPos(e.tfinger.x, e.tfinger.y));
          fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.mouseMove(mousePos(e.motion.x, e.motion.y));
        if (int id = fingerIndex(kMouseFingerDevice, kLeftFinger, false); id >= 0)
          in.fingerMove(id, mousePos(e.motion.x, e.motion.y));
        for (int k = 0; k < 2; ++k)
          if (int id = fingerIndex(kMouseFingerDevice, kRightFingers[k], false); id >= 0)
            in.fingerMove(id, mousePos(e.motion.x, e.motion.y) + glm::vec2(k ? kTwoFingerHalfSpread : -kTwoFingerHalfSpread, 0));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = mouseButton(e.button.button);
        if (b < 0) break;
        const glm::vec2 at = mousePos(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN)
          in.mouseDown(b, at);
        else
          in.mouseUp(b, at);
        // The held left button is one finger, as a phone reports it: it lands, moves with the
        // mouse (stationary in frames without motion) and lifts with the button.
        if (b == 0) {
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            if (fingerIndex(kMouseFingerDevice, kLeftFinger, false) < 0)
              in.fingerDown(fingerIndex(kMouseFingerDevice, kLeftFinger, true), at);
          } else if (int id = fingerIndex(kMouseFingerDevice, kLeftFinger, false); id >= 0) {
            in.fingerUp(id, at);
            fingers_.erase({kMouseFingerDevice, kLeftFinger});
          }
        }
        // The held right button is two fingers side by side (a desktop's stand-in for the
        // two-finger gestures): both land on the press, move with the mouse and lift together.
        if (b == 1)
          for (int k = 0; k < 2; ++k) {
            const glm::vec2 p = at + glm::vec2(k ? kTwoFingerHalfSpread : -kTwoFingerHalfSpread, 0);
            const int64_t f = kRightFingers[k];
            if (e.type == SDL_MOUSEBUTTONDOWN) {
              if (fingerIndex(kMouseFingerDevice, f, false) < 0) in.fingerDown(fingerIndex(kMouseFingerDevice, f, true), p);
            } else if (int id = fingerIndex(kMouseFingerDevice, f, false); id >= 0) {
              in.fingerUp(id, p);
              fingers_.erase({kMouseFingerDevice, f});
            }
          }
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) in.keyDownEvent(keyName(e.key.keysym.sym));
        break;
      case SDL_KEYUP:
        in.keyUpEvent(keyName(e.key.keysym.sym));
        break;
      default:
        break;
    }
  }
}

}  // namespace engine::platform
