// The touch tracker behind the game window's event pump, fed with real SDL mouse events under
// SDL's offscreen driver: a held left button is one live touch for the whole hold (a walk, a drag),
// where a bare mouse press lives for one refresh only.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/window.h"
#include "game/foundation/touch/TouchHelper.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

constexpr int kW = 400, kH = 300;

struct Recorder : engine::Component {
  std::vector<std::string>* log = nullptr;
  void down(const TouchInfoRef& t) { log->push_back("down " + std::to_string(t->touchID)); }
  void up(const TouchInfoRef& t) {
    log->push_back("up " + std::to_string(t->touchID) + " at " + std::to_string(int(t->mostRecent_pixelPos.x)) + "," +
                   std::to_string(int(t->mostRecent_pixelPos.y)));
  }
};

struct TrackerBehindWindow : ::testing::Test {
  std::vector<std::string> log;
  std::unique_ptr<engine::platform::Window> window;
  std::unique_ptr<test::GameWorld> w;
  TouchHelper* tracker = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::platform::WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    o.resizable = false;
    std::string error;
    engine::platform::WindowFailure failure = engine::platform::WindowFailure::None;
    window = engine::platform::Window::open(o, &error, &failure);
    if (!window && failure == engine::platform::WindowFailure::NoDisplay) GTEST_SKIP() << error;
    ASSERT_TRUE(window) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    w = std::make_unique<test::GameWorld>();
    window->attach(w->world);
    tracker = w->world.createObject("Touch")->addComponent<TouchHelper>();
    auto* r = w->world.createObject("Recorder")->addComponent<Recorder>();
    r->log = &log;
    tracker->OnAnyTouchDown(TouchInfoArg_FuncPtr(r, &Recorder::down));
    tracker->OnAnyTouchUp(TouchInfoArg_FuncPtr(r, &Recorder::up));
    w->run(1);
  }
  void TearDown() override {
    if (window) window->detach();
    w.reset();
    window.reset();
  }

  static void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
};

TEST_F(TrackerBehindWindow, AHeldAndDraggedLeftButtonIsOneTouchUntilItsRelease) {
  button(SDL_MOUSEBUTTONDOWN, 100, 100);
  w->run(1);
  ASSERT_EQ(log, (std::vector<std::string>{"down 0"}));
  TouchInfoRef held = tracker->getCurrent_TouchInfo_forTouch(0);
  ASSERT_TRUE(held);
  // A second of holding still: the same touch all along, nothing ended.
  w->run(60);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(tracker->getCurrent_TouchInfo_forTouch(0), held);
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 1);
  // A drag of 200 pixels across in four steps: the touch follows and counts the path.
  for (int x : {150, 200, 250, 300}) {
    motion(x, 100);
    w->run(1);
  }
  EXPECT_EQ(tracker->getCurrent_TouchInfo_forTouch(0), held);
  EXPECT_EQ(held->mostRecent_pixelPos, glm::vec2(300, kH - 100));
  EXPECT_FLOAT_EQ(held->totalMovedDist_rel_screenWidth, 200.0f / kW);
  EXPECT_EQ(log.size(), 1u);
  button(SDL_MOUSEBUTTONUP, 300, 100);
  w->run(1);
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "up 0 at 300,200"}));
  EXPECT_FALSE(tracker->getCurrent_TouchInfo_forTouch(0));
  w->run(1);
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 0);
}

TEST_F(TrackerBehindWindow, TheMiddleButtonKeepsTheMouseRuleOfOneRefresh) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_MIDDLE;
  e.button.state = SDL_PRESSED;
  e.button.x = 10;
  e.button.y = 10;
  SDL_PushEvent(&e);
  w->run(1);
  w->run(1);  // still held, but a mouse touch ends at the next refresh
  EXPECT_EQ(log, (std::vector<std::string>{"down -3", "up -3 at 10,290"}));
}

// The held right button is the desktop's two fingers: two touches for the whole hold, side by side.
TEST_F(TrackerBehindWindow, AHeldRightButtonIsTwoTouchesUntilItsRelease) {
  auto right = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  right(SDL_MOUSEBUTTONDOWN, 200, 100);
  w->run(1);
  w->run(30);
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "down 1"}));
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 2);
  right(SDL_MOUSEBUTTONUP, 200, 100);
  w->run(1);
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "down 1", "up 0 at 180,200", "up 1 at 220,200"}));
}

}  // namespace
}  // namespace hw
