// The window's event pump, fed with real SDL events (SDL_PushEvent under the offscreen driver):
// the held left mouse button reaches the world as one finger, phase by phase, as a phone reports
// a finger, beside the mouse's own state.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"

namespace engine::platform {
namespace {

constexpr int kW = 320, kH = 240;

struct WindowInput : ::testing::Test {
  std::unique_ptr<Window> window;
  World world;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    o.resizable = false;
    std::string error;
    WindowFailure failure = WindowFailure::None;
    window = Window::open(o, &error, &failure);
    if (!window && failure == WindowFailure::NoDisplay) GTEST_SKIP() << error;
    ASSERT_TRUE(window) << error;
    window->attach(world);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
  }
  void TearDown() override {
    if (window) window->detach();
    window.reset();
  }

  void frame() { world.step(1.0 / 60.0, 1.0 / 60.0); }
  const Input& in() { return world.input(); }

  static void mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
};

/// Window pixels (y down) to the world's (y up from the bottom-left).
glm::vec2 px(int x, int y) { return {static_cast<float>(x), static_cast<float>(kH - y)}; }

TEST_F(WindowInput, AHeldLeftButtonIsOneFingerFromPressThroughHoldAndDragToRelease) {
  struct Step {
    const char* what;
    std::function<void()> events;
    TouchPhase phase;
    glm::vec2 position;
  };
  const Step steps[] = {
      {"press", [] { mouseButton(true, 100, 50); }, TouchPhase::Began, px(100, 50)},
      {"hold", [] {}, TouchPhase::Stationary, px(100, 50)},
      {"hold on", [] {}, TouchPhase::Stationary, px(100, 50)},
      {"drag", [] { mouseMotion(120, 60); mouseMotion(140, 70); }, TouchPhase::Moved, px(140, 70)},
      {"hold after the drag", [] {}, TouchPhase::Stationary, px(140, 70)},
      {"release", [] { mouseButton(false, 150, 80); }, TouchPhase::Ended, px(150, 80)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.events();
    frame();
    ASSERT_EQ(in().touchCount(), 1);
    const Touch& t = in().touches()[0];
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, s.phase);
    EXPECT_EQ(t.position, s.position);
    // The mouse itself is still reported: the button is held until the release.
    EXPECT_EQ(in().mouseButton(0), s.phase != TouchPhase::Ended);
  }
  frame();
  EXPECT_EQ(in().touchCount(), 0) << "the finger is gone the frame after it lifted";
  EXPECT_TRUE(in().mouseButtonsArePointers());
}

TEST_F(WindowInput, APressAndReleaseInOneFrameIsSeenBeganThenEnded) {
  mouseButton(true, 10, 10);
  mouseButton(false, 10, 10);
  frame();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().touches()[0].phase, TouchPhase::Began);
  frame();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().touches()[0].phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(WindowInput, TheMiddleButtonAndMotionWithoutAPressStayMouseOnly) {
  mouseMotion(30, 40);
  mouseButton(true, 30, 40, SDL_BUTTON_MIDDLE);
  frame();
  EXPECT_EQ(in().touchCount(), 0);
  EXPECT_TRUE(in().mouseButtonDown(2));
  EXPECT_EQ(in().mousePosition(), px(30, 40));
  mouseButton(false, 30, 40, SDL_BUTTON_MIDDLE);
  // A second release of the left button that never went down makes no finger either.
  mouseButton(false, 30, 40);
  frame();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(WindowInput, AHeldRightButtonIsTwoFingersSideBySideThatMoveAndLiftTogether) {
  struct Step {
    const char* what;
    std::function<void()> events;
    TouchPhase phase;
    glm::vec2 at;  // the pointer; the fingers sit 20 pixels either side of it
  };
  const Step steps[] = {
      {"press", [] { mouseButton(true, 100, 50, SDL_BUTTON_RIGHT); }, TouchPhase::Began, px(100, 50)},
      {"hold", [] {}, TouchPhase::Stationary, px(100, 50)},
      {"drag", [] { mouseMotion(160, 55); }, TouchPhase::Moved, px(160, 55)},
      {"release", [] { mouseButton(false, 170, 55, SDL_BUTTON_RIGHT); }, TouchPhase::Ended, px(170, 55)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.events();
    frame();
    ASSERT_EQ(in().touchCount(), 2);
    const Touch* a = in().touchById(0);
    const Touch* b = in().touchById(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->phase, s.phase);
    EXPECT_EQ(b->phase, s.phase);
    EXPECT_EQ(a->position, s.at - glm::vec2(20, 0));
    EXPECT_EQ(b->position, s.at + glm::vec2(20, 0));
  }
  frame();
  EXPECT_EQ(in().touchCount(), 0);
  // With the left button held too there are three fingers; losing the focus cancels all of them.
  mouseButton(true, 10, 10);
  mouseButton(true, 60, 60, SDL_BUTTON_RIGHT);
  frame();
  ASSERT_EQ(in().touchCount(), 3);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  for (const Touch& t : in().touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  mouseButton(false, 60, 60, SDL_BUTTON_RIGHT);
  frame();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(WindowInput, MouseEventsMadeFromATouchAddNoSecondFinger) {
  finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  mouseButton(true, kW / 2, kH / 2, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  frame();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().touches()[0].fingerId, 0);
  EXPECT_FALSE(in().mouseButton(0));
}

TEST_F(WindowInput, AScreenFingerLandingWhileTheButtonIsHeldTakesTheNextId) {
  mouseButton(true, 100, 100);
  frame();
  finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
  frame();
  ASSERT_EQ(in().touchCount(), 2);
  const Touch* mouse = in().touchById(0);
  const Touch* screen = in().touchById(1);
  ASSERT_TRUE(mouse && screen);
  EXPECT_EQ(mouse->phase, TouchPhase::Stationary);
  EXPECT_EQ(screen->phase, TouchPhase::Began);
  // The button lifts; the screen finger keeps its id, and the next press takes the free id 0.
  mouseButton(false, 100, 100);
  frame();
  frame();
  mouseButton(true, 5, 5);
  frame();
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().touchById(0)->phase, TouchPhase::Began);
  EXPECT_EQ(in().touchById(1)->phase, TouchPhase::Stationary);
}

TEST_F(WindowInput, LosingTheFocusWithTheButtonHeldCancelsItsFinger) {
  mouseButton(true, 60, 60);
  frame();
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().touches()[0].phase, TouchPhase::Canceled);
  // The release that comes later (if it comes) finds no finger to lift.
  mouseButton(false, 60, 60);
  frame();
  EXPECT_EQ(in().touchCount(), 0);
}

}  // namespace
}  // namespace engine::platform
